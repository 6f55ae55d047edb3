// The browser, the door's main screen and command loop: each cycle rebuilds the node's search
// result from the listing, shows it fifteen entries a page with the command prompt, and hands
// the chosen command to its operation. Also the screen titles every door screen starts with,
// the entry line, the nuke right and the first-listing question.
#include <algorithm>

#include "door/door.h"

namespace {

constexpr int kPageLines = 15;

constexpr std::string_view kBrowserTitle =
    "QUILLARD.EXE : The Foremost BBS Listing Door Version 3.30   Quillard Team";

// Code page 437 box characters.
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kDownLeftCorner = static_cast<char>(191);

std::string ColumnHeader() {
    return std::string(
               " Entry   BBS Name                        Number     Location   Posted by You") +
           kHorizontal + kDownLeftCorner + " ";
}

bool IsKey(char key, char upper) {
    return key == upper || key == upper - 'A' + 'a';
}

std::string Uppercase(char key) {
    return UpperAsciiText(std::string(1, key));
}

// "! Search Disabled ..." when the criteria meet no entry; the criteria are dropped and the
// result rebuilt with every entry.
void ShowZeroMatchNotice(DoorState& door) {
    doorkit::MoveCursor(5, 1);
    PutLineFg(RoleColor(kErrorMessageColor).foreground,
              "! Search Disabled due to ZERO entries meeting Criteria!");
    PutTextFg(15, std::string(17, ' '));
    PutLine(kPromptedFieldColor, " >> Hit A Key! << ");
    doorkit::ReadKey();
    doorkit::MoveCursor(5, 1);
    ResetCriteria(door.Criteria, door.SearchOff);
    BuildSearchResult(ListingPath(), SearchResultPath(), door.Criteria);
}

void RunCommand(DoorState& door) {
    const std::string listing = ListingPath();
    switch (Uppercase(door.CommandKey)[0]) {
    case 'A': AddEntry(listing); break;
    case 'D':
        if (door.ListingNameGiven) DownloadListing(door.Criteria, door.SearchOff);
        break;
    case 'I': ViewEntry(listing, door.EntryNumber); break;
    case 'E': EditEntry(listing, door.EntryNumber); break;
    case 'N':
        // Only while the number still names the entry the caller saw.
        if (door.MayNuke)
            RemoveEntry(listing, door.EntryNumber, door.ChosenEntry ? &*door.ChosenEntry : nullptr);
        break;
    case 'S': SearchMode(listing, door.Criteria, door.SearchOff); break;
    case 'H': ShowHelp(door.MayNuke ? 2 : 1); break;
    default: break; // R and Q act in the page loop and the cycle
    }
}

// One cycle on a listing that has entries.
void BrowseCycle(DoorState& door) {
    ShowScreenTitle(1);
    door.CommandKey = ' ';
    BuildSearchResult(ListingPath(), SearchResultPath(), door.Criteria);
    if (CountEntries(SearchResultPath()) == "0") ShowZeroMatchNotice(door);
    // The listing can have been emptied by another node since this cycle looked at it; the
    // next cycle then finds it empty.
    if (CountEntries(SearchResultPath()) != "0") {
        PageThrough(SearchResultPath(), door);
        RunCommand(door);
    }
    dos::DeleteIfExists(SearchResultPath());
}

// Asks once whether to create the listing's first entry; Y creates an empty listing and adds.
void AskFirstListing(DoorState& door) {
    PutLineFg(15, " ");
    PutLineFg(13, "No Entries in the BBS Listing!!");
    // Its answer leaves the door or starts an add: never one typed before it was asked.
    doorkit::PurgeInput();
    PutTextFg(15, "Would you like to create a FIRST LISTING?");
    GiveUpTimeSlice();
    door.FirstListingAnswer = doorkit::ReadKey();
    doorkit::NewLine();
    if (!IsKey(door.FirstListingAnswer, 'Y')) return;
    {
        auto lock = LockListing(door.DataDirectory);
        if (!lock) doorkit::Terminate(9);
        // Another node may have added the first entry meanwhile; an empty file must not
        // replace its listing.
        auto existing = dos::RecordFile::TryOpenRead(ListingPath(), kListingEntrySize);
        const bool empty = !existing || existing->Count() == 0;
        if (existing) existing->Close();
        if (empty) dos::RecordFile::Create(ListingPath(), kListingEntrySize).Close();
    }
    AddEntry(ListingPath());
}

// A listing left without records is removed, so the next cycle asks for a first entry again.
void RemoveEmptyListing(DoorState& door) {
    auto listing = dos::RecordFile::TryOpenRead(ListingPath(), kListingEntrySize);
    if (!listing) return;
    const bool empty = listing->Count() == 0;
    listing->Close();
    if (!empty) return;
    // Under the lock and looked at again: another node's add may have just replaced it. Without
    // the lock the empty file is left; it counts as an empty listing all the same.
    auto lock = LockListing(door.DataDirectory);
    if (!lock) return;
    listing = dos::RecordFile::TryOpenRead(ListingPath(), kListingEntrySize);
    if (!listing) return;
    const bool stillEmpty = listing->Count() == 0;
    listing->Close();
    if (stillEmpty) dos::DeleteIfExists(ListingPath());
}

bool ListingHasEntries() {
    auto listing = dos::RecordFile::TryOpenRead(ListingPath(), kListingEntrySize);
    if (!listing) return false;
    const bool hasEntries = listing->Count() > 0;
    listing->Close();
    return hasEntries;
}

// The nuke confirmation after the number prompt; a declined nuke relists.
void ConfirmNuke(DoorState& door) {
    PutLine(kErrorMessageColor, "Preparing to NUKE Entry # " + std::to_string(door.EntryNumber));
    doorkit::PurgeInput(); // a key typed ahead must not delete an entry
    PutText(kRegularTextColor, "Are you SURE about this? (Y/N) ");
    GiveUpTimeSlice();
    const char answer = doorkit::ReadKey();
    doorkit::NewLine();
    if (IsKey(answer, 'Y')) {
        // The entry was alone on the last page: that page is gone after the nuke.
        if (door.EntryNumber % kPageLines == 1)
            door.PageTop = std::max(1L, door.PageTop - kPageLines);
        return;
    }
    PutLine(kErrorMessageColor, "Nuking Aborted!!");
    door.CommandKey = 'R';
    door.CommandLetters.Add('R');
}

} // namespace

bool CallerIsSysop(const doorkit::CallData& call) {
    return !call.SysopName.empty() && call.CallerName == call.SysopName &&
           (!call.SysopLevel || call.SecurityLevel >= *call.SysopLevel);
}

bool CallerMayNuke(const doorkit::CallData& call, std::optional<std::int16_t> minNukeLevel) {
    bool levelReached = minNukeLevel && static_cast<std::int32_t>(call.SecurityLevel) >=
                                            static_cast<std::int32_t>(*minNukeLevel);
    return levelReached || CallerIsSysop(call);
}

long PageTopWithin(long pageTop, long count) {
    if (pageTop < 1) return 1;
    if (count < 1 || pageTop <= count) return pageTop;
    // Stay on the fifteen-entry grid, so More, Back and the nuke's page step keep working.
    return (count - 1) / kPageLines * kPageLines + 1;
}

void ShowScreenTitle(int kind) {
    doorkit::ClearScreen();
    doorkit::MoveCursor(1, 1);
    if (kind == 1) {
        PutLine(1, 15, doorkit::CentreFill(kBrowserTitle, 78));
        doorkit::NewLine();
        PutLine(kTitleColor, ColumnHeader());
        PutLine(kTitleColor, std::string(79, kHorizontal));
        PutLineFg(14, "One Moment... Retrieving BBS Listing");
        doorkit::MoveCursor(5, 1);
        return;
    }
    struct Title {
        std::string_view text;
        int foreground;
    };
    static constexpr Title kTitles[] = {
        {"BBS Listing Door : Add a BBS Entry", 14},
        {"BBS Listing Door : Edit a BBS Entry", 14},
        {"BBS Listing Door : Detailed View of a BBS Entry", 15},
        {"BBS Listing Door : Download the BBS Listing", 14},
        {"BBS Listing Door : Search BBS entries", 15},
    };
    if (kind >= 2 && kind <= 6) {
        const Title& title = kTitles[kind - 2];
        PutLine(1, title.foreground, doorkit::CentreFill(title.text, 78));
    }
}

void ShowAbortHint() {
    PutText(kRegularTextColor, "[");
    PutText(kHighlightedTextColor, "<A>");
    PutText(kRegularTextColor, " to Abort]: ");
}

void ShowEntryLine(const ListingEntry& entry) {
    PutText(kEntryNumberColor, "[" + doorkit::AlignRight(doorkit::IntText(entry.number), 4) + "]");
    PutText(0, 0, " ");
    PutText(kBbsNameColor, doorkit::AlignLeft(Visible(entry.name), 30));
    PutText(kPhoneNumberColor, doorkit::AlignRight(Visible(RemoveBlanks(entry.phone)), 13) + " ");
    PutText(kLocationColor, doorkit::AlignLeft(Visible(entry.location), 26));
    if (entry.poster == doorkit::Call().CallerName) doorkit::WriteText(0, 11, 1, "*");
    doorkit::NewLine();
}

void ShowCommandPrompt(bool searchOff, long pageTop, std::string_view countText) {
    const DoorState& door = Door();
    PutKeyItem("[A]", "dd BBS ");
    PutKeyItem("[E]", "dit BBS ");
    PutKeyItem("[I]", "nfo on BBS ");
    if (searchOff) {
        PutKeyItem("[S]", "earch ");
    } else {
        const ColorPair highlighted = RoleColor(kHighlightedTextColor);
        doorkit::WriteText(highlighted.background, highlighted.foreground, 1, "[S]");
        doorkit::WriteText(4, 11, 1, "EARCH");
        doorkit::WriteText(0, 11, 0, " ");
    }
    if (door.MayNuke) PutKeyItem("[N]", "uke ");
    if (door.ListingNameGiven) PutKeyItem("[D]", "ownload ");
    doorkit::NewLine();
    if (pageTop > kPageLines) PutKeyItem("[B]", "ack one page, ");
    PutKeyItem("[H]", "elp! ");
    PutText(kRegularTextColor, "or ");
    PutKeyItem("[Q]", "uit. ");
    PutText(7, 0, "[" + std::string(countText) + " Entries]");
    PutText(kRegularTextColor, " Enter Choice: ");
}

void PageThrough(const std::string& searchResultPath, DoorState& door) {
    dos::RecordFile result = OpenAtPosition(searchResultPath, 0);
    door.PageTop = PageTopWithin(door.PageTop, static_cast<long>(result.Count()));
    result = OpenAtPosition(searchResultPath, door.PageTop);
    int lines = 0;
    for (;;) {
        const std::string countText = CountEntries(searchResultPath);
        do {
            ShowEntryLine(ReadEntry(result));
            ++lines;
        } while (!result.Eof() && lines < kPageLines);

        if (result.Eof()) {
            door.CommandLetters.Remove('M');
            door.CommandLetters.Add('R');
            PutLine(7, 0, doorkit::CentreFill("--- End of Listing ---", 79));
            PutKeyItem("[R]", "elist ");
        } else {
            doorkit::NewLine();
            door.CommandLetters.Remove('R');
            door.CommandLetters.Add('M');
            PutKeyItem("[M]", "ore ");
        }
        ShowCommandPrompt(door.SearchOff, door.PageTop, countText);
        if (door.PageTop <= kPageLines) {
            door.CommandLetters.Remove('B');
        } else {
            door.CommandLetters.Add('B');
        }

        char key;
        do {
            GiveUpTimeSlice();
            key = doorkit::ReadKey();
        } while (!door.CommandLetters.Has(key));
        door.CommandKey = key;
        doorkit::NewLine();

        const char command = Uppercase(key)[0];
        if (command == 'B' || command == 'M') {
            const bool ansi = doorkit::Call().AnsiOn;
            if (!ansi) doorkit::NewLine();
            doorkit::MoveCursor(5, 1);
            if (ansi) {
                // Erases rows 5 to 22 for the next page.
                for (int row = 0; row < 18; ++row) PutLineFg(15, "\x1b[K");
            }
            doorkit::MoveCursor(5, 1);
            lines = 0;
        }
        switch (command) {
        case 'B':
            door.PageTop = std::max(1L, door.PageTop - kPageLines);
            door.CommandLetters.Remove('B');
            result = OpenAtPosition(searchResultPath, door.PageTop);
            break;
        case 'M':
            door.PageTop += kPageLines;
            door.CommandLetters.Remove('M');
            break;
        case 'E':
        case 'I': door.EntryNumber = AskEntryNumber(door.CommandKey, door.CommandLetters); break;
        case 'N':
            door.EntryNumber = AskEntryNumber(door.CommandKey, door.CommandLetters);
            if (IsKey(door.CommandKey, 'N')) ConfirmNuke(door);
            break;
        case 'R':
        case 'S': door.PageTop = 1; break;
        default: break;
        }
        if (door.CommandLetters.Has(door.CommandKey)) return;
    }
}

void RunBrowser() {
    DoorState& door = Door();
    doorkit::Config().OutputBuffering = true;
    ResetCriteria(door.Criteria, door.SearchOff);
    dos::DeleteIfExists(SearchResultPath());

    door.EntryNumber = 0;
    door.CommandLetters.Letters = "AEQISH";
    door.PageTop = 1;
    door.CommandKey = ' ';
    door.FirstListingAnswer = ' ';

    const doorkit::CallData& call = doorkit::Call();
    door.MayNuke = CallerMayNuke(call, door.MinNukeLevel);
    if (door.MayNuke) door.CommandLetters.Add('N');
    if (door.ListingNameGiven) door.CommandLetters.Add('D');

    ShowRipMenu(1);

    while (!IsKey(door.CommandKey, 'Q') && !IsKey(door.FirstListingAnswer, 'N')) {
        if (ListingHasEntries()) {
            BrowseCycle(door);
        } else {
            AskFirstListing(door);
        }
        RemoveEmptyListing(door);
    }
}
