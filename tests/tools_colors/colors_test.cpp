// The colour editor: the value reading, the presets, the chart and the sample in the colours of
// each setting, and whole runs driven as a script drives them, down to the bytes of the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "../support/scratch_dir.h"
#include "listing/listing.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tools/colors.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// The attribute of every cell from `column` for `length` columns of a row, or -1 when they differ.
int AttributeOf(int row, int column, int length) {
    int attribute = console::CellAt(column, row).attribute;
    for (int c = column; c < column + length; ++c) {
        if (console::CellAt(c, row).attribute != attribute) return -1;
    }
    return attribute;
}

std::string TextAt(int row, int column, int length) {
    return console::RowText(row).substr(static_cast<std::size_t>(column - 1),
                                        static_cast<std::size_t>(length));
}

TEST(ColourValue, WholeNumbersKeepTheirLowEightBits) {
    struct Case {
        std::string_view line;
        SettingValue::Kind kind;
        int value;
    };
    const Case cases[] = {
        {"14", SettingValue::Number, 14},
        {"300", SettingValue::Number, 44},
        {"200", SettingValue::Number, 200},
        {"-1", SettingValue::Number, 255},
        {"-300", SettingValue::Number, 212},
        {"+7", SettingValue::Number, 7},
        {"  \t 31 and the rest", SettingValue::Number, 31},
        {"0", SettingValue::Number, 0},
        {"99999999999999999999", SettingValue::Number, 255}, // 10^20 - 1 = 255 mod 256
        {"", SettingValue::Blank, 0},
        {"   ", SettingValue::Blank, 0},
        {"12abc", SettingValue::NotANumber, 0},
        {"abc", SettingValue::NotANumber, 0},
        {"-", SettingValue::NotANumber, 0},
        {"- 5", SettingValue::NotANumber, 0},
        {"1.5", SettingValue::NotANumber, 0},
        {"0x1F", SettingValue::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SettingValue got = ReadSettingValue(c.line);
        EXPECT_EQ(got.kind, c.kind) << c.line;
        EXPECT_EQ(got.value, c.value) << c.line;
    }
}

TEST(ColourPresets, EachLetterInFileByteOrder) {
    struct Case {
        char letter;
        ColorScheme want;
    };
    const Case cases[] = {
        {'D', {{31, 15, 13, 14, 2, 79, 31, 94, 12}}}, {'i', {{31, 11, 15, 3, 7, 27, 113, 79, 63}}},
        {'R', {{116, 12, 9, 2, 3, 79, 116, 74, 14}}}, {'w', {{111, 2, 7, 12, 5, 97, 96, 118, 6}}},
        {'C', {{12, 4, 15, 6, 7, 76, 116, 95, 79}}},
    };
    for (const Case& c : cases) {
        ColorScheme scheme;
        EXPECT_TRUE(LoadPresetScheme(c.letter, scheme));
        EXPECT_EQ(scheme, c.want) << c.letter;
    }
    // Differs from the door's own defaults in the title colour alone.
    ColorScheme defaults;
    LoadPresetScheme('d', defaults);
    defaults.bytes[kTitleColor] = 14;
    EXPECT_EQ(defaults, kDoorDefaultColors);

    ColorScheme kept{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (char other : {'X', 'H', 'Q', '0', 'e'}) {
        EXPECT_FALSE(LoadPresetScheme(other, kept));
        EXPECT_EQ(kept, (ColorScheme{{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
    }
}

TEST(ColourChart, EveryCellShowsItsValueInItsOwnColours) {
    console::StartForTest("");
    console::Window(1, 14, 80, 25);
    ShowColourChart();
    EXPECT_EQ(console::RowText(14),
              "                   Color Configuration Chart              Version 1.0           ");
    EXPECT_EQ(AttributeOf(14, 1, 80), 14 + 16);
    EXPECT_EQ(console::RowText(15), std::string(80, ' '));
    for (int value = 0; value < 128; ++value) {
        int row = 16 + value / 16, column = 1 + 5 * (value % 16);
        char cell[6];
        std::snprintf(cell, sizeof cell, "<%3d>", value);
        EXPECT_EQ(TextAt(row, column, 5), cell) << value;
        EXPECT_EQ(AttributeOf(row, column, 5), value) << value;
    }
    EXPECT_EQ(console::RowText(24), std::string(80, '\xC4'));
    EXPECT_EQ(AttributeOf(24, 1, 80), 11);
    EXPECT_EQ(console::RowText(25), std::string(80, ' '));
}

// Settings 1 to 9 in colours that tell them apart: 16 + setting * 9 (all below 128).
ColorScheme DistinctScheme() {
    ColorScheme scheme;
    for (int setting = 1; setting <= 9; ++setting) {
        scheme.bytes[SettingOf(setting).byte] = static_cast<std::uint8_t>(16 + setting * 9);
    }
    return scheme;
}

TEST(ColourSample, RowsThreeToElevenInTheColoursOfTheirSettings) {
    console::StartForTest("");
    ShowSampleListing(DistinctScheme());
    auto setting = [](int n) { return 16 + n * 9; };
    constexpr int kYellow = 14;
    const std::string inside[] = {
        "<1>     BBS Name                  Number        Location     Posted by You\xC4\xBF",
        std::string(76, '\xC4'),
        "[1]  Orvan`s Place           (555) 010-4477      Millbrook, NY             * ",
        "<2>      <3>                       <4>          <5>",
        std::string(29, ' ') + "[End Of Entries]" + std::string(31, ' '),
        "[A]dd BBS [E]dit BBS [I]nfo on BBS [S]earch [N]uke > Enter Choice: ",
        " \xC0\xC4\xC4 <6> for HIGLIGHTED TEXT, for Regular Text Color \xC0\xC4\xC4\xC4 <7> "
        "\xC4\xC4\xC4\xD9",
        "<8> [..........................] Prompted Fields Color",
        "<9> !!This Is an ERROR MESSAGE!! Error Message Color",
    };
    for (int row = 3; row <= 11; ++row) {
        std::string want = "\xB3" + inside[row - 3];
        want.resize(79, ' ');
        EXPECT_EQ(console::RowText(row), want + "\xB3") << row;
    }
    EXPECT_EQ(console::RowText(2), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(console::RowText(12), "\xC0" + std::string(78, '\xC4') + "\xD9");
    // The corner that ends the heading stands right above the poster's star.
    EXPECT_EQ(console::CellAt(77, 3).character, 0xBF);
    EXPECT_EQ(console::CellAt(77, 5).character, '*');

    struct Piece {
        int row, column, length, attribute;
    };
    const Piece pieces[] = {
        {3, 2, 3, kYellow},      {3, 5, 73, setting(1)}, {4, 2, 76, setting(1)},
        {5, 2, 5, setting(2)},   {5, 7, 23, setting(3)}, {5, 30, 16, setting(4)},
        {5, 46, 18, setting(5)}, {5, 64, 15, kYellow},   {6, 2, 51, kYellow},
        {7, 2, 76, 112},         {8, 2, 3, setting(6)},  {8, 5, 7, setting(7)},
        {8, 12, 3, setting(6)},  {8, 15, 8, setting(7)}, {8, 46, 3, setting(6)},
        {8, 49, 20, setting(7)}, {9, 2, 66, kYellow},    {10, 2, 4, kYellow},
        {10, 6, 28, setting(8)}, {10, 34, 22, kYellow},  {11, 2, 4, kYellow},
        {11, 6, 28, setting(9)}, {11, 34, 20, kYellow},  {2, 1, 80, 15},
    };
    for (const Piece& p : pieces) {
        EXPECT_EQ(AttributeOf(p.row, p.column, p.length), p.attribute)
            << "row " << p.row << " column " << p.column;
    }
}

TEST(ColourSample, ValuesAboveOneHundredTwentySevenShowWithoutBlink) {
    console::StartForTest("");
    ColorScheme scheme = DistinctScheme();
    scheme.bytes[kPhoneNumberColor] = 200;
    scheme.bytes[kErrorMessageColor] = 255;
    ShowSampleListing(scheme);
    EXPECT_EQ(AttributeOf(5, 30, 16), 72);
    EXPECT_EQ(AttributeOf(11, 6, 28), 127);
}

class ColourEditorRun : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string output;

    // Runs the editor on a script; the file's bytes afterwards ("" when there is none).
    std::string Run(const std::string& script) {
        console::StartForTest(script);
        ColourEditor(dir.Path(), kToolVersion);
        output = console::TakeOutput();
        return dir.Exists("QUILLARD.CLR") ? dir.Read("QUILLARD.CLR") : "";
    }
};

TEST_F(ColourEditorRun, ScriptsWriteExactlyNineBytesOnlyOnYes) {
    const std::string rugby = Bytes({116, 12, 9, 2, 3, 79, 116, 74, 14});
    const std::string defaults = Bytes({31, 15, 13, 14, 2, 79, 31, 94, 12});
    struct Case {
        std::string script, want;
    };
    const Case cases[] = {
        {"r\nq\ny", rugby},
        {"R\r\nQ\r\nY\r\n", rugby},
        {"rqy", rugby},                // keys run together
        {"r\n\nq\ny\n", rugby},        // an Enter of its own is a key that changes nothing
        {"q\ny", defaults},            // no file: the Default preset
        {"w\nd\nq\ny", defaults},      // D after another preset
        {"r\n0\nx\nh\n\nq\ny", rugby}, // 0, an unlisted letter and the help change nothing
        {"3\n300\n4\n200\n2\n-1\nq\ny", Bytes({255, 44, 200, 14, 2, 79, 31, 94, 12})},
        {"1\n14\nq\ny", Bytes({31, 15, 13, 14, 2, 79, 31, 94, 14})},
        {"114\nq\ny", Bytes({31, 15, 13, 14, 2, 79, 31, 94, 14})},
        // A value that is not a whole number is asked for again; blank lines wait.
        {"9\nabc\n12abc\n\n   \n77 and more\nq\ny", Bytes({31, 15, 13, 14, 2, 79, 31, 77, 12})},
        {"r\nq\nn", ""},
        {"r\nq\n\n", ""}, // Enter answers the save question with no
        {"r\nq\n", ""},   // the end of input at the save question
        {"r\n", ""},      // ... at the menu
        {"1\n", ""},      // ... at a value
        {"1\nabc\n", ""},
        {"h\n", ""}, // ... in the help
    };
    for (const Case& c : cases) {
        dos::DeleteIfExists(dir / "QUILLARD.CLR");
        EXPECT_EQ(Run(c.script), c.want) << c.script;
    }
}

TEST_F(ColourEditorRun, TheFileIsLoadedOnlyOnYesAndLeftAsItWasUnlessSaved) {
    const std::string current = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case {
        std::string script, want;
    };
    const Case cases[] = {
        {"y\nq\ny", current},
        {"Yes please\nq\ny", current},
        {"y\n5\n99\nq\ny", Bytes({1, 2, 3, 99, 5, 6, 7, 8, 9})},
        {"n\nq\ny", Bytes({31, 15, 13, 14, 2, 79, 31, 94, 12})},
        {"\nq\ny", Bytes({31, 15, 13, 14, 2, 79, 31, 94, 12})},
        {"y\nd\nq\ny", Bytes({31, 15, 13, 14, 2, 79, 31, 94, 12})},
        {"n\nq\nn", current}, // the Default preset shown, the file untouched
        {"n\nr\nq\n", current},
        {"", current}, // the end of input at the first question
    };
    for (const Case& c : cases) {
        dir.Write("QUILLARD.CLR", current);
        EXPECT_EQ(Run(c.script), c.want) << c.script;
    }
    // A longer file is read by its first record and written back as nine bytes.
    dir.Write("QUILLARD.CLR", current + "extra");
    EXPECT_EQ(Run("y\nq\ny"), current);
    // Found in another case, rewritten under its own name.
    dos::DeleteFile(dir / "QUILLARD.CLR");
    dir.Write("quillard.clr", current);
    console::StartForTest("y\nr\nq\ny");
    ColourEditor(dir.Path(), kToolVersion);
    EXPECT_EQ(dir.Read("quillard.clr"), Bytes({116, 12, 9, 2, 3, 79, 116, 74, 14}));
    EXPECT_FALSE(dir.Exists("QUILLARD.CLR"));
}

TEST_F(ColourEditorRun, AShortFileStopsTheProgramOnlyWhenItIsRead) {
    dir.Write("QUILLARD.CLR", Bytes({1, 2, 3}));
    console::StartForTest("y\nq\ny");
    try {
        ColourEditor(dir.Path(), kToolVersion);
        FAIL() << "no run-time error";
    } catch (const dos::RunTimeError& error) {
        EXPECT_EQ(error.Number(), dos::kReadPastEnd);
    }
    EXPECT_EQ(Run("n\nq\nn"), Bytes({1, 2, 3}));
}

TEST_F(ColourEditorRun, AMissingDirectoryIsARunTimeErrorWhenSaving) {
    console::StartForTest("q\ny");
    EXPECT_THROW(ColourEditor(dir / "missing/", kToolVersion), dos::RunTimeError);
}

TEST_F(ColourEditorRun, TheScreenAfterAnEdit) {
    // 1 then 14: the headings and rule of the sample are yellow on black at once.
    Run("1\n14\nq\n");
    EXPECT_EQ(console::RowText(1), std::string(15, ' ') +
                                       "QUILLARD Version 3.30 Color Configuration Screen" +
                                       std::string(17, ' '));
    EXPECT_EQ(AttributeOf(1, 1, 80), 15 + 16);
    EXPECT_EQ(AttributeOf(3, 5, 73), 14);
    EXPECT_EQ(AttributeOf(4, 2, 76), 14);
    EXPECT_EQ(AttributeOf(5, 2, 5), 31); // the entry number keeps its Default colour
    EXPECT_EQ(console::RowText(14).substr(19, 25), "Color Configuration Chart");
    EXPECT_EQ(TextAt(23, 76, 5), "<127>");
    // The save question on row 13, the input ended there.
    EXPECT_EQ(console::RowText(13).substr(0, 28), "Save Color Settings? (y/n): ");
    EXPECT_NE(output.find("<#>, <D>efault, <I>ce, <R>ugby, <W>ingtips, <C>innamon, <H>elp, "
                          "<Q>uit: "),
              std::string::npos);
    EXPECT_NE(output.find("New Title Color: 14"), std::string::npos);
}

TEST_F(ColourEditorRun, TheSavedNoticeInItsFrame) {
    Run("q\ny");
    EXPECT_EQ(console::CellAt(10, 8), (console::Cell{0xDA, 15 + 64}));
    EXPECT_EQ(console::CellAt(70, 10), (console::Cell{0xD9, 15 + 64}));
    const std::string saved = "    Color Settings saved in ";
    std::string inside = TextAt(9, 11, 59);
    EXPECT_EQ(inside.substr(0, saved.size()), saved);
    EXPECT_NE(inside.find("QUILLARD.CLR"), std::string::npos) << inside;
    EXPECT_EQ(console::CellAt(12, 9).attribute, 15 + 64);
    EXPECT_EQ(console::WhereY(), 22);

    // A long data directory keeps its end in view instead of scrolling the notice away.
    std::string deep = dir / (std::string(40, 'd') + "/");
    std::filesystem::create_directory(deep);
    console::StartForTest("q\ny");
    ColourEditor(deep, kToolVersion);
    inside = TextAt(9, 11, 59);
    EXPECT_EQ(inside, saved + "..." + std::string(14, 'd') + "/QUILLARD.CLR ") << inside;
    EXPECT_TRUE(std::filesystem::exists(deep + "QUILLARD.CLR"));
}

TEST_F(ColourEditorRun, TheHelpPageOverTheSample) {
    Run("h\n");
    EXPECT_EQ(console::RowText(2).substr(0, 49),
              "                         Help for Changing Colors");
    const std::string line5 =
        "    Title, you would enter \"1\" and then use the color codes at the bottom";
    EXPECT_EQ(console::RowText(6).substr(0, line5.size()), line5);
    EXPECT_EQ(console::RowText(12).substr(0, 79), CentreIn("Hit <ENTER> to continue...", 79));
    EXPECT_EQ(AttributeOf(2, 26, 24), 14);
}

} // namespace
