// Adding and editing entries: the screen on which the nine fields are typed, the edit screen on
// which one field at a time is changed, the save question, and the one rewrite of the listing
// behind every add, edit and nuke (place by name key, renumbering, the duplicate test). The
// rewrite runs under the listing's lock and looks again at what it changes there, since the
// caller may have typed for minutes while other nodes changed the listing.
#include "door/door.h"

namespace {

constexpr int kAllFields = 10;
constexpr int kSingleFieldRow = 16;

// Fields 1 to 7: one input line each. `read` characters are taken from the caller and `kept`
// stored (for the phone number after its blanks are removed); the box shows `kept`.
struct LineField {
    std::string_view prompt; // 25 characters, so every input starts in column 27
    int read;
    int kept;
    int tabWidth;
    std::string ListingEntry::*value;
};

constexpr LineField kLineFields[] = {
    {"Enter name of BBS       :", 30, 30, 5, &ListingEntry::name},
    {"Enter Number of BBS     :", 15, 13, 8, &ListingEntry::phone},
    {"Enter Location of BBS   :", 30, 30, 5, &ListingEntry::location},
    {"Enter Sysop of BBS      :", 30, 30, 5, &ListingEntry::sysop},
    {"Enter BBS Software      :", 20, 20, 5, &ListingEntry::software},
    {"Enter Min/Max Baud Rate :", 20, 20, 5, &ListingEntry::baudRates},
    {"Enter Hours of Operation:", 20, 20, 5, &ListingEntry::hours},
};

constexpr std::string_view kNetworksQuestion =
    "What Networks does the BBS participate in? (i.e. Fido, Ournet, Adultlinks)";
constexpr std::string_view kCommentsQuestion =
    "Enter Additional Comments (3 lines).. Games, Novelties, Network Addresses.";

bool IsKey(char key, char upper) {
    return key == upper || key == upper - 'A' + 'a';
}

std::string Cut(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// A full line without a blank comes back one character over its maximum. Typing past the end
// goes on into the next field only where one follows in the same run: fields 1 to 7 of the
// form, comment line to comment line.
std::string ReadField(int maxLength, int tabWidth, bool nextFollows) {
    GiveUpTimeSlice();
    return doorkit::InputLine(maxLength, tabWidth, 15,
                              nextFollows ? doorkit::Overflow::CarryToNextLine
                                          : doorkit::Overflow::Drop);
}

void ShowListingFull() {
    PutLine(kErrorMessageColor, "The BBS Listing is full (" + std::to_string(kMaxEntries) +
                                    " entries)! No entry can be added.");
    doorkit::Delay(2000);
}

bool ListingIsFull(const std::string& listingPath) {
    auto listing = dos::RecordFile::TryOpenRead(listingPath, kListingEntrySize);
    return listing && listing->Count() >= static_cast<std::uint64_t>(kMaxEntries);
}

// What the caller is told after a save; every outcome waits 2000 ms.
SaveOutcome ShowSaveOutcome(ChangeOutcome outcome, const ListingEntry& entry, int removedNumber) {
    switch (outcome) {
    case ChangeOutcome::Done:
        // The key is blank-filled, so its blanks stand before " Entry".
        PutLineFg(15,
                  "The " + Visible(DoorNameKey(entry.name)) + " Entry has been saved to File..");
        doorkit::Delay(2000);
        return SaveOutcome::Saved;
    case ChangeOutcome::Duplicate:
        doorkit::NewLine();
        PutTextFg(11, "The BBS: ");
        PutText(4, 15, Visible(entry.name));
        PutLineFg(11, " is already listed here!");
        doorkit::Delay(2000);
        return SaveOutcome::Refused;
    case ChangeOutcome::Moved: ShowEntryMoved(removedNumber); return SaveOutcome::Refused;
    case ChangeOutcome::Full: ShowListingFull(); return SaveOutcome::Refused;
    case ChangeOutcome::Damaged:
        ShowListingDamaged("Your entry could not be saved");
        return SaveOutcome::Refused;
    case ChangeOutcome::LockTimeout:
        // Another node's save or the sysop's tool holds the listing: the typed entry must not
        // be lost with the call.
        PutLine(kErrorMessageColor,
                "The BBS Listing is busy elsewhere! Your entry is kept: Save it again, or Quit.");
        doorkit::Delay(2000);
        return SaveOutcome::Busy;
    }
    return SaveOutcome::Refused;
}

// The save question until it is answered Q, or S for an entry that has a name: an entry is
// found, ordered and kept by its name, so a blank one is refused and the caller is back on the
// edit screen to give it one or quit. True for S.
bool AskSaveOfNamedEntry(ListingEntry& entry) {
    for (;;) {
        if (!IsKey(AskSaveOrQuit(), 'S')) return false;
        if (!RemoveBlanks(entry.name).empty()) return true;
        PutLine(kErrorMessageColor, "An entry needs a BBS name! Edit it, or Quit without Saving.");
        doorkit::Delay(2000);
        EditEntryFields(entry);
        doorkit::NewLine();
    }
}

// Record `number` of the open listing is still the entry `shown`: the number prompt and the
// save can be minutes apart. The listing is back at its start afterwards.
bool StillListed(dos::RecordFile& listing, int number, const ListingEntry& shown) {
    if (number < 1 || static_cast<std::uint64_t>(number) > listing.Count()) return false;
    listing.Seek(static_cast<std::uint64_t>(number - 1));
    const ListingEntry now = ReadEntry(listing);
    listing.Seek(0);
    return now.number == number && SameEntry(now, shown);
}

} // namespace

void AddEntry(const std::string& listingPath) {
    ShowScreenTitle(2);
    // Said before the caller types nine fields for nothing; the save tests it again.
    if (ListingIsFull(listingPath)) return ShowListingFull();
    ListingEntry entry;
    entry.poster = Cut(doorkit::Call().CallerName, kPosterWidth);
    PromptEntryFields(entry, kAllFields);
    EditEntryFields(entry);
    doorkit::NewLine();
    while (AskSaveOfNamedEntry(entry) && InsertEntry(listingPath, entry) == SaveOutcome::Busy) {
    }
}

void EditEntry(const std::string& listingPath, int entryNumber) {
    const std::optional<ListingEntry> shown = ReadChosenEntry(listingPath, entryNumber);
    if (!shown) return;
    ListingEntry entry = *shown;
    const bool mayEdit = EditEntryFields(entry);
    doorkit::NewLine();
    if (!mayEdit) return;
    while (AskSaveOfNamedEntry(entry) &&
           ReplaceEntry(listingPath, entryNumber, *shown, entry) == SaveOutcome::Busy) {
    }
}

void PromptEntryFields(ListingEntry& entry, int selector) {
    const int first = selector == kAllFields ? 1 : selector;
    const int last = selector == kAllFields ? 9 : selector;
    for (int k = first; k <= last; ++k) {
        int row = selector == kAllFields ? k + 2 : kSingleFieldRow;
        if (k <= 7) {
            const LineField& field = kLineFields[k - 1];
            // The other prompts follow on the row the previous input line ended on.
            if (k == 1) doorkit::MoveCursor(row, 1);
            PutText(kRegularTextColor, field.prompt);
            DrawFieldBox(field.kept);
            doorkit::MoveCursor(row, 27);
            std::string line = ReadField(field.read, field.tabWidth, k < last && k < 7);
            if (k == 2) line = RemoveBlanks(Cut(line, static_cast<std::size_t>(field.read)));
            entry.*field.value = Cut(line, static_cast<std::size_t>(field.kept));
        } else if (k == 8) {
            PutLine(kRegularTextColor, kNetworksQuestion);
            PutText(kRegularTextColor, "->");
            DrawFieldBox(static_cast<int>(kNetworksWidth));
            doorkit::MoveCursor(row + 1, 4);
            entry.networks =
                Cut(ReadField(static_cast<int>(kNetworksWidth), 5, false), kNetworksWidth);
        } else {
            PutLine(kRegularTextColor, kCommentsQuestion);
            if (selector == kAllFields) ++row;
            for (int j = 1; j <= 3; ++j) {
                PutText(kRegularTextColor, std::to_string(j) + ":");
                DrawFieldBox(static_cast<int>(kCommentWidth));
                doorkit::MoveCursor(row + j, 4);
                // A word typed past the end of a line is carried into the next one by the kit.
                entry.comments[j - 1] =
                    Cut(ReadField(static_cast<int>(kCommentWidth), 5, j < 3), kCommentWidth);
            }
        }
    }
}

bool EditEntryFields(ListingEntry& entry) {
    const doorkit::CallData& call = doorkit::Call();
    if (entry.poster != call.CallerName && !CallerIsSysop(call)) {
        PutLine(kErrorMessageColor, "You cannot edit this entry since you did not post it!");
        doorkit::Delay(2000);
        return false;
    }
    ShowScreenTitle(3);
    int changed = kAllFields;
    for (;;) {
        // An ANSI caller keeps the screen: only the field just changed is drawn again.
        ShowEntryFields(entry, call.AnsiOn ? changed : kAllFields);
        doorkit::MoveCursor(15, 1);
        // E leads to the save question: a paste running on past the last comment line must
        // answer neither.
        doorkit::PurgeInput();
        PutKeyItem("[1..9]", " to change or ");
        PutKeyItem("[E]", "nd Editing : ");
        char key;
        do {
            GiveUpTimeSlice();
            key = doorkit::ReadKey();
        } while (!(key >= '1' && key <= '9') && !IsKey(key, 'E'));
        if (IsKey(key, 'E')) {
            PutText(kEntryNumberColor, "End Editing");
            doorkit::NewLine();
            return true;
        }
        doorkit::NewLine();
        changed = key - '0';
        PromptEntryFields(entry, changed);
        doorkit::MoveCursor(kSingleFieldRow, 1);
        if (call.AnsiOn) {
            // Rows 16 to 19, where the field was typed.
            for (int i = 0; i < 4; ++i) PutLineFg(15, "\x1b[K");
        }
    }
}

char AskSaveOrQuit() {
    doorkit::PurgeInput(); // Q throws the typed entry away
    PutKeyItem("[S]", "ave listing, ");
    PutKeyItem("[Q]", "uit without Saving : ");
    char key;
    do {
        GiveUpTimeSlice();
        key = doorkit::ReadKey();
    } while (!IsKey(key, 'S') && !IsKey(key, 'Q'));
    PutTextFg(14, IsKey(key, 'Q') ? "Quit without Saving!" : "Saving Entry.. Please Wait..");
    doorkit::NewLine();
    return key;
}

SaveOutcome InsertEntry(const std::string& listingPath, const ListingEntry& entry) {
    ListingChange change;
    change.Added = &entry;
    return ShowSaveOutcome(ChangeListing(ListingDirectory(listingPath), change), entry, 0);
}

SaveOutcome ReplaceEntry(const std::string& listingPath, int entryNumber, const ListingEntry& shown,
                         const ListingEntry& edited) {
    ListingChange change;
    change.RemoveNumber = entryNumber;
    change.Shown = &shown;
    change.Added = &edited;
    return ShowSaveOutcome(ChangeListing(ListingDirectory(listingPath), change), edited,
                           entryNumber);
}

void DrawFieldBox(int width) {
    if (!doorkit::Call().AnsiOn) return;
    PutText(kPromptedFieldColor, "[" + std::string(static_cast<std::size_t>(width), '.') + "]");
}

ChangeOutcome ChangeListing(const std::string& dataDirectory, const ListingChange& change) {
    ChangeOutcome outcome = ChangeOutcome::Done;
    const std::string_view tempName = change.Added ? kInsertTempName : kRewriteTempName;
    const std::string key = change.Added ? DoorNameKey(change.Added->name) : std::string();

    const ReplaceOutcome replaced = ReplaceListing(
        dataDirectory, tempName,
        [&](std::optional<dos::RecordFile>& listing, dos::RecordFile& temp) {
            const int removing = change.RemoveNumber;
            if (removing > 0 &&
                (!listing || (change.Shown && !StillListed(*listing, removing, *change.Shown)))) {
                outcome = ChangeOutcome::Moved;
                return false;
            }
            const std::uint64_t count = listing ? listing->Count() : 0;
            if (change.Added && removing == 0 && count >= static_cast<std::uint64_t>(kMaxEntries)) {
                outcome = ChangeOutcome::Full;
                return false;
            }

            // The records stream through: the removed one is dropped and those behind it
            // numbered one lower, then the added one is placed before the first key above its
            // own, and everything behind it numbered on from it. They stay stored records,
            // only their numbers and names looked at: this runs over the whole listing on
            // every save.
            bool removed = false;
            bool placed = !change.Added;
            bool overflow = false; // only a listing whose numbers were damaged gets there
            int lastNumber = 0;
            auto put = [&](ListingRecord& record, int number) {
                overflow = overflow || number > kMaxEntries;
                SetRecordNumber(record, static_cast<std::int16_t>(number));
                temp.Write(record.data());
                lastNumber = number;
            };
            ListingRecord record;
            std::string entryKey;
            while (listing && !listing->Eof()) {
                listing->Read(record.data());
                int number = RecordNumber(record);
                if (removing > 0) {
                    if (number == removing) {
                        removed = true;
                        continue;
                    }
                    if (number > removing) --number;
                }
                if (placed) {
                    put(record, change.Added ? lastNumber + 1 : number);
                    continue;
                }
                DoorNameKeyInto(RecordName(record), entryKey);
                if (entryKey == key) {
                    outcome = ChangeOutcome::Duplicate;
                    return false;
                }
                if (entryKey < key) {
                    put(record, number);
                    continue;
                }
                ListingRecord added = EncodeEntry(*change.Added);
                put(added, number);
                put(record, lastNumber + 1);
                placed = true;
            }
            if (!placed) {
                ListingRecord added = EncodeEntry(*change.Added);
                put(added, lastNumber + 1);
            }
            if (overflow) {
                outcome = ChangeOutcome::Full;
                return false;
            }
            if (removing > 0 && !removed) {
                outcome = ChangeOutcome::Moved;
                return false;
            }
            return true;
        });
    if (replaced == ReplaceOutcome::LockTimeout) return ChangeOutcome::LockTimeout;
    if (replaced == ReplaceOutcome::Damaged) return ChangeOutcome::Damaged;
    return outcome;
}
