// SEARCHFILE: the search file creator. The sysop names the file, sets up to eight keywords on a
// form that is drawn anew after every key it takes, and saves them as one SearchCriteria record
// (176 bytes) for LISTING and SHORTLIST. A switch is on exactly when its keyword is not empty.
// An empty file name is refused and asked for again, since it would name no file at all; the
// end of input (a script) ends without writing, as E does.
#include <cctype>

#include "listing/listing.h"
#include "listing/records.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tools/colors_input.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kLightCyan = 11, kLightRed = 12, kYellow = 14,
              kWhite = 15;

void Colours(int foreground, int background) {
    console::SetForeground(foreground);
    console::SetBackground(background);
}

std::string Line196(std::size_t count) {
    return std::string(count, '\xC4');
}

bool IsBlankText(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

void DrawSearchForm(const SearchCriteria& criteria) {
    console::SetBackground(kBlack);
    console::ClearScreen();
    console::SetForeground(kWhite);
    console::WriteLine("     " + Line196(21) + "  Search File Parameters " + Line196(18));
    console::SetForeground(kYellow);
    console::WriteLine("       Key To Press    Field To Search       Keyword to Search For");
    for (int field = 1; field <= 8; ++field) {
        console::Write(std::string(11, ' '));
        Colours(kLightCyan, kRed);
        console::Write("[" + std::to_string(field) + "]");
        Colours(kLightCyan, kBlack);
        console::Write(criteria.switches[field - 1] ? "   *       " : std::string(11, ' '));
        console::Write(PadRight(SearchFieldLabel(field), 20));
        console::SetForeground(kLightRed);
        console::Write("?: ");
        Colours(kWhite, kBlue);
        console::WriteLine(criteria.keywords[field - 1]);
        console::SetBackground(kBlack);
    }
    console::SetForeground(kWhite);
    console::WriteLine("     " + Line196(65));
    console::WriteLine("         \"*\" indicates search is activated for selected field.");
    console::WriteLine();
    Colours(kLightCyan, kBlack);
    console::Write("     ");
    const std::string_view pieces[][2] = {{"[1..8]", " to Change    "},
                                          {"[S]", "ave to file and Exit   "},
                                          {"[E]", "xit without Save"}};
    for (const auto& piece : pieces) {
        console::SetBackground(kRed);
        console::Write(piece[0]);
        console::SetBackground(kBlack);
        console::Write(piece[1]);
    }
}

// The next key that the form takes (1 to 8, S or E, in capitals); nullopt at the end of input.
std::optional<unsigned char> FormKey() {
    for (;;) {
        std::optional<unsigned char> key = EditorKey();
        if (!key) return std::nullopt;
        auto upper = static_cast<unsigned char>(std::toupper(*key));
        if ((upper >= '1' && upper <= '8') || upper == 'S' || upper == 'E') return upper;
    }
}

// The file name as typed; an empty one is asked for again. nullopt at the end of input.
std::optional<std::string> AskFileName() {
    for (;;) {
        console::SetForeground(kWhite);
        console::Write("Enter Name of Search File to create: ");
        std::optional<std::string> name = EditorLine();
        if (!name || !IsBlankText(*name)) return name;
        console::SetForeground(kLightRed);
        console::WriteLine("A search file needs a name!!");
    }
}

void WriteSearchFile(const std::string& name, const SearchCriteria& criteria) {
    // Named as typed, relative to the current directory, as LISTING and SHORTLIST read it.
    dos::RecordFile file = dos::RecordFile::Create(name, kSearchCriteriaSize);
    CriteriaRecord record = EncodeCriteria(criteria);
    file.Write(record.data());
    file.Close();
}

} // namespace

void CreateSearchFile() {
    StartEditorInput();
    ShowToolHeader();
    Colours(kWhite, kRed);
    console::Write("    Create Search File    ");
    console::WriteLine();
    console::SetBackground(kBlack);
    console::WriteLine();

    std::optional<std::string> name = AskFileName();
    SearchCriteria criteria;
    bool save = false;
    while (name) {
        DrawSearchForm(criteria);
        std::optional<unsigned char> key = FormKey();
        console::WriteLine();
        console::SetForeground(kWhite);
        if (!key || *key == 'S' || *key == 'E') {
            save = key == 'S';
            break;
        }
        int field = *key - '0';
        console::WriteLine();
        console::Write("Change Search Field " + std::string(SearchFieldLabel(field)) +
                       " (<ENTER> to Disable): ");
        std::optional<std::string> typed = EditorLine();
        if (!typed) {
            console::WriteLine();
            break;
        }
        std::string keyword = UpperCopy(*typed).substr(0, kKeywordWidth);
        criteria.switches[field - 1] = !keyword.empty();
        criteria.keywords[field - 1] = keyword;
    }

    if (save) {
        WriteSearchFile(*name, criteria);
        console::WriteLine();
        console::WriteLine("Search File: " + *name + " Created!!");
        console::WriteLine();
        console::WriteLine("To use this search file, type:  QUILLKIT LISTING <textfile> " + *name);
        console::WriteLine("                           or:  QUILLKIT SHORTLIST <textfile> " +
                           *name);
    } else {
        if (!name) console::WriteLine();
        console::SetForeground(kWhite);
        console::WriteLine("       !!!   NO SEARCH FILE CREATED   !!!");
    }
}

namespace {

int RunSearchFile(const ToolRun&) {
    CreateSearchFile();
    return kToolDone;
}

} // namespace

extern const ToolCommand kSearchFileCommand{"SEARCHFILE", 2, ToolNeeds::Nothing, RunSearchFile};
