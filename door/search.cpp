// The search mode, the browser's S command: one screen on which the caller sets keywords for up
// to eight fields, the node's search result rebuilt and its count shown after every change, and
// the flag that tells the browser whether a search narrows the listing. The listing is only
// read here, never locked: it is always replaced whole by rename.
#include "door/door.h"

namespace {

constexpr char kHorizontal = static_cast<char>(196);
constexpr int kFields = 8;
constexpr int kCountRow = 15;

int ErrorForeground() {
    return RoleColor(kErrorMessageColor).foreground;
}

std::string RuleLine() {
    return std::string(7, ' ') + std::string(65, kHorizontal);
}

// The count line's text after its 22 blanks; the caller's line end is left to the caller.
void WriteMatchCount() {
    PutTextFg(15, std::string(22, ' '));
    PutText(kPromptedFieldColor, CountEntries(SearchResultPath()));
    PutTextFg(ErrorForeground(), " Entries Meet Above Criteria");
}

// The count line and the menu again after a change, in place (ANSI callers).
void RedrawCountLine() {
    doorkit::MoveCursor(kCountRow, 1);
    WriteMatchCount();
    PutLineFg(ErrorForeground(), "\x1b[K");
    doorkit::NewLine();
    ShowSearchMenu();
}

bool IsSearchKey(char key) {
    return (key >= '1' && key <= '8') || key == 'D' || key == 'E' || key == 'H' || key == 'R';
}

// Asks for a new keyword of `field`; an empty line switches the field off.
void ChangeField(SearchCriteria& criteria, int field) {
    doorkit::NewLine();
    PutText(kRegularTextColor,
            "Change Search Field " + doorkit::AlignLeft(SearchFieldLabel(field), 10) + ": ");
    DrawFieldBox(20);
    PutTextFg(6, " (<ENTER> only to disable) ");
    doorkit::MoveCursor(19, 34);
    GiveUpTimeSlice();
    const std::string line = doorkit::InputLine(20, 5, 15);
    std::string& keyword = criteria.keywords[field - 1];
    keyword = UpperText(line.substr(0, kKeywordWidth));
    criteria.switches[field - 1] = !keyword.empty();
}

void RebuildSearchResult(const std::string& listingPath, const SearchCriteria& criteria) {
    BuildSearchResult(listingPath, SearchResultPath(), criteria);
}

} // namespace

void ShowSearchScreen(const SearchCriteria& criteria) {
    ShowScreenTitle(6);
    doorkit::NewLine();
    PutLineFg(15, "       Key to Press      Field to Search    Keyword to search for:");
    PutLineFg(15, RuleLine());
    for (int field = 1; field <= kFields; ++field) ShowSearchField(criteria, field);
    PutLineFg(15, RuleLine());
    PutLineFg(11, std::string(16, ' ') + "\"*\" indicates search is activated for selected field.");
    WriteMatchCount();
    doorkit::NewLine();
    doorkit::NewLine();
    ShowSearchMenu();
}

void ShowSearchField(const SearchCriteria& criteria, int field) {
    doorkit::MoveCursor(field + 4, 1);
    PutTextFg(15, std::string(11, ' '));
    PutText(kHighlightedTextColor, "[" + std::to_string(field) + "]");
    PutTextFg(11, criteria.switches[field - 1] ? "   *       " : std::string(11, ' '));
    PutTextFg(ErrorForeground(), doorkit::AlignLeft(SearchFieldLabel(field), 20));
    PutTextFg(13, "?: ");
    PutLine(kPromptedFieldColor, doorkit::AlignLeft(Visible(criteria.keywords[field - 1]), 20));
}

void ShowSearchMenu() {
    PutKeyItem("[1..8]", "to Change ");
    PutKeyItem("[D]", "isplay Results ");
    PutKeyItem("[R]", "eset ALL Fields ");
    PutKeyItem("[E]", "xit Search Mode ");
    PutText(kHighlightedTextColor, "[H]");
    PutTextFg(ErrorForeground(), "elp!");
}

void SearchMode(const std::string& listingPath, SearchCriteria& criteria, bool& searchOff) {
    // The browser hands over a freshly built result; one is made when there is none, so that
    // the count has something to count.
    if (!dos::FileExists(SearchResultPath())) RebuildSearchResult(listingPath, criteria);
    ShowRipMenu(3);
    ShowSearchScreen(criteria);
    const bool ansi = doorkit::Call().AnsiOn;
    char key;
    do {
        do {
            GiveUpTimeSlice();
            key = static_cast<char>(UpperChar(static_cast<unsigned char>(doorkit::ReadKey())));
        } while (!IsSearchKey(key));
        doorkit::NewLine();
        if (key >= '1' && key <= '8') {
            const int field = key - '0';
            ChangeField(criteria, field);
            doorkit::NewLine();
            PutLineFg(ErrorForeground(), "Scanning Database.. Please Wait..");
            RebuildSearchResult(listingPath, criteria);
            if (ansi) {
                doorkit::MoveCursor(16, 1);
                for (int row = 16; row <= 21; ++row) PutLineFg(15, "\x1b[K");
                ShowSearchField(criteria, field);
                RedrawCountLine();
            } else {
                ShowSearchScreen(criteria);
            }
        } else if (key == 'H') {
            ShowHelp(3);
            ShowSearchScreen(criteria);
        } else if (key == 'E' || key == 'R') {
            ResetCriteria(criteria, searchOff);
            if (key == 'R') {
                RebuildSearchResult(listingPath, criteria);
                if (ansi) {
                    for (int field = 1; field <= kFields; ++field) ShowSearchField(criteria, field);
                    RedrawCountLine();
                } else {
                    ShowSearchScreen(criteria);
                }
            }
        }
        searchOff = ActiveSwitchCount(criteria) == 0;
    } while (key != 'D' && key != 'E');

    // The result built last decides: E after a search that met nothing still says so.
    if (CountEntries(SearchResultPath()) == "0") {
        ResetCriteria(criteria, searchOff);
        PutTextFg(ErrorForeground(),
                  "          Search DISABLED and Search Fields RESET due to zero matches!!");
        doorkit::Delay(1500);
    }
    ShowRipMenu(1);
}
