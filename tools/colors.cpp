// COLORS: the colour configuration editor. It edits one working ColorScheme through a menu of
// nine numbered settings and five presets, shows every change at once on a sample of the door's
// listing screen, and writes QUILLARD.CLR (exactly one 9-byte record) only when the sysop says
// y to the save question at the end. A value that is not a whole number is asked for again
// rather than ending the program, which would lose the colours edited so far; the end of input
// (a script) leaves without saving.
#include <algorithm>
#include <array>
#include <cctype>

#include "listing/listing.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tools/colors.h"
#include "tools/colors_input.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

constexpr int kYellow = 14, kWhite = 15, kBlack = 0, kBlue = 1, kRed = 4;
constexpr int kMenuRow = 13;

constexpr ColourSetting kSettings[9] = {
    {kTitleColor, "New Title Color: "},
    {kEntryNumberColor, "New Entry Number Color: "},
    {kBbsNameColor, "New BBS NAME Color: "},
    {kPhoneNumberColor, "New Telephone Number Color: "},
    {kLocationColor, "New Location Color: "},
    {kHighlightedTextColor, "New HIGHLIGHTED TEXT Color: "},
    {kRegularTextColor, "New Regular TEXT Color: "},
    {kPromptedFieldColor, "New Prompted Fields Color: "},
    {kErrorMessageColor, "New Error Messages Color: "},
};

struct PresetScheme {
    char letter;
    std::array<std::uint8_t, 9> values; // in setting order 1 to 9
};

constexpr PresetScheme kPresets[] = {
    {'D', {12, 31, 15, 13, 14, 79, 2, 31, 94}}, // Default
    {'I', {63, 31, 11, 15, 3, 27, 7, 113, 79}}, // Ice
    {'R', {14, 116, 12, 9, 2, 79, 3, 116, 74}}, // Rugby
    {'W', {6, 111, 2, 7, 12, 97, 5, 96, 118}},  // Wingtips
    {'C', {79, 12, 4, 15, 6, 76, 7, 116, 95}},  // Cinnamon
};

constexpr std::string_view kMenu =
    "<#>, <D>efault, <I>ce, <R>ugby, <W>ingtips, <C>innamon, <H>elp, <Q>uit: ";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

unsigned char Upper(unsigned char key) {
    return static_cast<unsigned char>(std::toupper(key));
}

// The notice goes in a one-row window inside the frame; a text reaching its last column would
// scroll it away, and a data directory is often far longer than a DOS path was, so a long one
// keeps its end.
std::string SavedNotice(const std::string& path) {
    constexpr std::string_view kSaved = "    Color Settings saved in ";
    constexpr std::size_t kRoom = 70 - 10 - 1 - 1; // inside the frame, the last column left free
    if (kSaved.size() + path.size() <= kRoom) return std::string(kSaved) + path;
    std::size_t keep = kRoom - kSaved.size() - 3;
    return std::string(kSaved) + "..." + path.substr(path.size() - keep);
}

void SaveScheme(const std::string& path, const ColorScheme& scheme) {
    console::Window(1, 1, 80, 25);
    console::SetBackground(kBlack);
    console::ClearScreen();
    DrawFrame(10, 8, 70, 10, kWhite, kRed);
    // A door starting while the file was rewritten in place read it short and ended with
    // run-time error 100: the new file takes the old one's name only once it is whole.
    dos::RecordReplacement file(path, kColorSchemeSize);
    file.File().Write(scheme.bytes.data());
    file.Commit();
    console::Write(SavedNotice(path));
}

} // namespace

const ColourSetting& SettingOf(int setting) {
    return kSettings[std::clamp(setting, 1, 9) - 1];
}

bool LoadPresetScheme(char letter, ColorScheme& scheme) {
    unsigned char upper = Upper(static_cast<unsigned char>(letter));
    for (const PresetScheme& preset : kPresets) {
        if (preset.letter != upper) continue;
        for (int setting = 1; setting <= 9; ++setting) {
            scheme.bytes[SettingOf(setting).byte] = preset.values[setting - 1];
        }
        return true;
    }
    return false;
}

SettingValue ReadSettingValue(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return {};
    bool negative = false;
    if (line[at] == '+' || line[at] == '-') negative = line[at++] == '-';
    std::size_t digitsFrom = at;
    unsigned low = 0; // the low 8 bits of the magnitude, however long the number
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
        low = (low * 10 + static_cast<unsigned>(line[at] - '0')) % 256;
        ++at;
    }
    if (at == digitsFrom || (at < line.size() && !IsBlank(line[at]))) {
        return {SettingValue::NotANumber, 0};
    }
    // Two's complement: -1 keeps 255, -300 keeps 212.
    if (negative) low = (256 - low) % 256;
    return {SettingValue::Number, static_cast<std::uint8_t>(low)};
}

bool ApplyEditorKey(unsigned char key, ColorScheme& scheme) {
    if (key >= '1' && key <= '9') {
        const ColourSetting& setting = SettingOf(key - '0');
        console::Window(1, kMenuRow, 80, kMenuRow);
        for (;;) {
            // Enter alone, or a value that is not a whole number, brings the prompt back.
            console::ClearScreen();
            console::Write(setting.prompt);
            std::optional<std::string> line = EditorLine();
            if (!line) return false;
            SettingValue value = ReadSettingValue(*line);
            if (value.kind == SettingValue::Number) {
                scheme.bytes[setting.byte] = value.value;
                return true;
            }
        }
    }
    LoadPresetScheme(static_cast<char>(key), scheme);
    return true;
}

void ColourEditor(const std::string& dataDirectory, std::string_view version) {
    StartEditorInput();
    console::Window(1, 1, 80, 25);
    console::SetBackground(kBlack);
    console::SetForeground(kWhite);
    console::ClearScreen();
    console::WriteLine();

    const std::string path = dos::JoinPath(dataDirectory, kColorFileName);
    ColorScheme scheme;
    bool inputEnded = false;
    if (auto file = dos::RecordFile::TryOpenRead(path, kColorSchemeSize)) {
        console::Write("Use current QUILLARD.CLR file settings? (y/n): ");
        std::optional<std::string> answer = EditorLine();
        inputEnded = !answer;
        if (answer && !answer->empty() && Upper(static_cast<unsigned char>((*answer)[0])) == 'Y') {
            // A file shorter than one record stops the program here (read past the end).
            file->Read(scheme.bytes.data());
        } else {
            LoadPresetScheme('D', scheme);
        }
        file->Close();
    } else {
        LoadPresetScheme('D', scheme);
    }

    if (!inputEnded) {
        console::ClearScreen();
        console::SetForeground(kWhite);
        console::SetBackground(kBlue);
        console::WriteLine(CentreIn(
            "QUILLARD Version " + std::string(version) + " Color Configuration Screen", 80));
        console::Window(1, 14, 80, 25);
        ShowColourChart();
    }

    while (!inputEnded) {
        ShowSampleListing(scheme);
        console::Window(1, kMenuRow, 80, kMenuRow);
        console::SetBackground(kBlack);
        console::SetForeground(kYellow);
        console::Write(kMenu);
        std::optional<unsigned char> key = EditorKey();
        console::WriteLine();
        if (!key) {
            inputEnded = true;
            break;
        }
        if (Upper(*key) == 'H' && !ShowColourHelp()) {
            inputEnded = true;
            break;
        }
        if (!ApplyEditorKey(*key, scheme)) {
            inputEnded = true;
            break;
        }
        if (Upper(*key) == 'Q') break;
    }

    if (!inputEnded) {
        console::Write("Save Color Settings? (y/n): ");
        std::optional<unsigned char> key = EditorKey();
        if (key && Upper(*key) == 'Y') SaveScheme(path, scheme);
    }

    console::SetBackground(kBlack);
    console::Window(1, 1, 80, 25);
    console::GotoXY(1, 20);
    console::WriteLine();
    console::WriteLine();
}

namespace {

int RunColors(const ToolRun& run) {
    ColourEditor(run.DataDirectory, kToolVersion);
    return kToolDone;
}

} // namespace

extern const ToolCommand kColorsCommand{"COLORS", 8, ToolNeeds::Directory, RunColors};
