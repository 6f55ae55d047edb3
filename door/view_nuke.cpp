// The entry number prompt of the I, E and N commands, the nine fields of an entry on screen
// (all of them, or one redrawn in place), the detailed view, and the nuke. Also what keeps a
// number typed on one node from acting on another entry after another node changed the
// listing: the entry chosen is remembered as it was shown and looked for again before use.
#include "door/door.h"

namespace {

constexpr int kAllFields = 10;
constexpr int kValueWidth = 60;
constexpr int kNumberInputWidth = 5;

struct FieldRow {
    std::string_view mark;
    std::string_view label;
    const std::string ListingEntry::*value; // fields 1 to 8
};

constexpr FieldRow kFieldRows[] = {
    {"[1]", " Name      : ", &ListingEntry::name},
    {"[2]", " Number    : ", &ListingEntry::phone},
    {"[3]", " City      : ", &ListingEntry::location},
    {"[4]", " Sysop     : ", &ListingEntry::sysop},
    {"[5]", " Software  : ", &ListingEntry::software},
    {"[6]", " Baudrates : ", &ListingEntry::baudRates},
    {"[7]", " Hours     : ", &ListingEntry::hours},
    {"[8]", " Networks  : ", &ListingEntry::networks},
    {"[9]", " Comments  :", nullptr},
};

char Upper(char key) {
    return UpperAsciiText(std::string(1, key))[0];
}

// A whole decimal number after leading blanks, with an optional sign; nullopt for anything
// else, the empty text included. The prompt takes at most six characters, so it fits a long.
std::optional<long> WholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Records in the listing now; a listing that another node emptied and removed counts 0.
long ListingCount(const std::string& listingPath) {
    auto listing = dos::RecordFile::TryOpenRead(listingPath, kListingEntrySize);
    if (!listing) return 0;
    const auto count = static_cast<long>(listing->Count());
    listing->Close();
    return count;
}

std::optional<ListingEntry> EntryAtPosition(const std::string& path, long position) {
    auto file = dos::RecordFile::TryOpenRead(path, kListingEntrySize);
    if (!file || position < 1 || static_cast<std::uint64_t>(position) > file->Count())
        return std::nullopt;
    file->Seek(static_cast<std::uint64_t>(position - 1));
    ListingEntry entry = ReadEntry(*file);
    file->Close();
    return entry;
}

// The entry with this number as this node's page showed it: the search result the page came
// from, or (a number not on it, as while a search narrows the listing) the listing as it is now.
std::optional<ListingEntry> ShownEntry(int number) {
    if (auto result = dos::RecordFile::TryOpenRead(SearchResultPath(), kListingEntrySize)) {
        // In listing order, so the numbers ascend.
        while (!result->Eof()) {
            ListingEntry entry = ReadEntry(*result);
            if (entry.number == number) return entry;
            if (entry.number > number) break;
        }
        result->Close();
    }
    return EntryAtPosition(ListingPath(), number);
}

} // namespace

int AskEntryNumber(char& commandKey, CommandLetterSet& commandLetters) {
    DoorState& door = Door();
    door.ChosenEntry.reset();
    const long count = ListingCount(ListingPath());
    const char command = Upper(commandKey);

    std::string typed;
    long value = 0;
    for (;;) {
        GiveUpTimeSlice();
        doorkit::NewLine();
        if (command == 'I') {
            PutText(kRegularTextColor, "Enter Number for the detailed entry ");
        } else if (command == 'E') {
            PutText(kRegularTextColor, "Enter Number of the entry you would like to EDIT ");
        } else if (command == 'N' && door.MayNuke) {
            PutText(kRegularTextColor, "Enter Number of the entry you would like to NUKE ");
        }
        ShowAbortHint();
        typed = doorkit::InputLine(kNumberInputWidth, 0, 15);
        const std::optional<long> number = WholeNumber(typed);
        value = number.value_or(0);
        doorkit::NewLine();
        if (number && (value < 1 || value > count)) {
            PutLine(kErrorMessageColor, "Invalid Entry Number, please Re-Enter!!");
        }
        if (value >= 1 && value <= count) break;
        if (!typed.empty() && Upper(typed[0]) == 'A') break;
    }

    if (!typed.empty() && Upper(typed[0]) == 'A') {
        PutLine(kErrorMessageColor, "Function ABORTED!");
        doorkit::Delay(1000);
        commandKey = 'R';
        commandLetters.Add('R');
        return 0;
    }
    door.ChosenEntry = ShownEntry(static_cast<int>(value));
    return static_cast<int>(value);
}

void ShowEntryFields(const ListingEntry& entry, int selector) {
    const int first = selector == kAllFields ? 1 : selector;
    const int last = selector == kAllFields ? 9 : selector;
    for (int k = first; k <= last; ++k) {
        const FieldRow& row = kFieldRows[k - 1];
        doorkit::MoveCursor(k + 2, 1);
        PutText(kHighlightedTextColor, row.mark);
        if (row.value) {
            PutText(kRegularTextColor, row.label);
            // Filled to the full width, so a value redrawn alone covers the old one.
            PutLine(kPromptedFieldColor,
                    doorkit::AlignLeft(Visible(entry.*row.value), kValueWidth));
            continue;
        }
        PutLine(kRegularTextColor, row.label);
        for (int j = 1; j <= 3; ++j) {
            doorkit::MoveCursor(10 + j, 17);
            PutLine(kPromptedFieldColor,
                    doorkit::AlignLeft(Visible(entry.comments[j - 1]), kValueWidth));
        }
    }
    if (selector == kAllFields) doorkit::MoveCursor(12, 1);
    for (int i = 0; i < 3; ++i) doorkit::NewLine();
}

void ViewEntry(const std::string& listingPath, int entryNumber) {
    ShowScreenTitle(4);
    // A view changes nothing: the entry chosen is shown wherever another node's change put it.
    const std::optional<ListingEntry> entry = FindChosenEntry(listingPath, entryNumber);
    if (!entry) {
        PutLine(kErrorMessageColor, "Entry # " + std::to_string(entryNumber) +
                                        " has been removed by another caller meanwhile.");
        doorkit::Delay(2000);
        return;
    }
    ShowEntryFields(*entry, kAllFields);
    doorkit::NewLine();
    PutText(kRegularTextColor, "Hit a Key!!");
    GiveUpTimeSlice();
    doorkit::ReadKey();
    doorkit::NewLine();
}

bool RemoveEntry(const std::string& listingPath, int entryNumber, const ListingEntry* expected) {
    ListingChange change;
    change.RemoveNumber = entryNumber;
    change.Shown = expected;
    switch (ChangeListing(ListingDirectory(listingPath), change)) {
    case ChangeOutcome::Done: return true;
    case ChangeOutcome::LockTimeout: doorkit::Terminate(9);
    case ChangeOutcome::Damaged: ShowListingDamaged("The entry could not be nuked"); return false;
    default: ShowEntryMoved(entryNumber); return false;
    }
}

bool SameEntry(const ListingEntry& a, const ListingEntry& b) {
    return DoorNameKey(a.name) == DoorNameKey(b.name) && a.poster == b.poster;
}

std::optional<ListingEntry> FindChosenEntry(const std::string& listingPath, int entryNumber) {
    std::optional<ListingEntry> entry = EntryAtPosition(listingPath, entryNumber);
    const std::optional<ListingEntry>& chosen = Door().ChosenEntry;
    if (!chosen || chosen->number != entryNumber) return entry;
    if (entry && SameEntry(*chosen, *entry)) return entry;
    std::optional<dos::RecordFile> listing =
        dos::RecordFile::TryOpenRead(listingPath, kListingEntrySize);
    if (!listing) return std::nullopt;
    std::optional<ListingEntry> found;
    while (!found && !listing->Eof()) {
        ListingEntry candidate = ReadEntry(*listing);
        if (SameEntry(*chosen, candidate)) found = std::move(candidate);
    }
    listing->Close();
    return found;
}

std::optional<ListingEntry> ReadChosenEntry(const std::string& listingPath, int entryNumber) {
    std::optional<ListingEntry> entry = EntryAtPosition(listingPath, entryNumber);
    const std::optional<ListingEntry>& chosen = Door().ChosenEntry;
    const bool stillChosen =
        entry && (!chosen || chosen->number != entryNumber || SameEntry(*chosen, *entry));
    if (stillChosen) return entry;
    ShowEntryMoved(entryNumber);
    return std::nullopt;
}

void ShowEntryMoved(int entryNumber) {
    PutLine(kErrorMessageColor, "Entry # " + std::to_string(entryNumber) +
                                    " was changed by another caller meanwhile. Nothing done!");
    doorkit::Delay(2000);
}

std::string ListingDirectory(const std::string& listingPath) {
    const std::size_t slash = listingPath.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : listingPath.substr(0, slash + 1);
}
