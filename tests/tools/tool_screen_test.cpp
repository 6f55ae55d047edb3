/*
 * Checks the fixed-width text forms as plain strings, and the header, frame and colour setting
 * through the console they draw on. Each screen test starts a console with an empty input script,
 * draws, and reads the result back as characters and attributes. An attribute is the foreground
 * plus 16 times the background, so 14 + 16 is yellow on blue.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "tools/tool_screen.h"

namespace {

// n must not be negative: the cast would turn -1 into a huge length and the constructor would
// throw.
std::string Blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(ToolTexts, FixedWidthForms) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {PadRight("abc", 5), "abc  "},
        {PadRight("abcdef", 3), "abc"},
        {PadRight("", 2), "  "},
        // CentreIn: half the width minus half the text, halves upwards, minus one.
        {CentreIn("abc", 10), "  abc     "},
        {CentreIn("abcd", 10), "  abcd    "},
        {CentreIn("ab", 9), "   ab    "},
        {CentreIn("[End Of Entries]", 76), Blanks(29) + "[End Of Entries]" + Blanks(31)},
        {CentreIn("abcdefghijk", 10), "abcdefghij"},
        {CentreLine("CREATING DETAILED BBS LISTING"),
         Blanks(24) + "CREATING DETAILED BBS LISTING" + Blanks(27)},
        {CentreLine("RENUMBER BBS ENTRIES"), Blanks(29) + "RENUMBER BBS ENTRIES" + Blanks(31)},
        {CentreLine(std::string(85, 'x')), std::string(80, 'x')},
        // The number ends one column before the field's end, its blanks gone.
        {RightAlignCompact("(555) 010-4477", 14), "(555)010-4477 "},
        {RightAlignCompact("555 0123", 14), Blanks(6) + "5550123 "},
        {RightAlignCompact("", 14), Blanks(14)},
        {RightAlignCompact("12345678901234", 14), "12345678901234"},
        {RightAlignCompact("123456789012345", 14), "12345678901234"},
        {UpperCopy("john_smith `{} \x82t\x82"), "JOHN_SMITH `{} \x82T\x82"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(ToolScreen, HeaderFrameAndWindow) {
    console::StartForTest("");
    ShowToolHeader();
    // Only a later write shows where the header leaves the cursor and which colours stay set, so
    // one letter is written here and looked up at the end.
    console::Write("x");
    const std::string header =
        "\xB3  QUILLKIT.EXE ; The QUILLARD Accessory Tools Program, Version 3.30";
    EXPECT_EQ(console::RowText(2).substr(0, header.size()), header);
    EXPECT_EQ(console::CellAt(1, 1), (console::Cell{0xDA, 14 + 16}));
    EXPECT_EQ(console::CellAt(40, 1), (console::Cell{0xC4, 14 + 16}));
    EXPECT_EQ(console::CellAt(80, 1), (console::Cell{0xBF, 14 + 16}));
    EXPECT_EQ(console::CellAt(80, 3), (console::Cell{0xB3, 14 + 16}));
    EXPECT_EQ(console::CellAt(1, 4), (console::Cell{0xC0, 14 + 16}));
    EXPECT_EQ(console::CellAt(80, 4), (console::Cell{0xD9, 14 + 16}));
    EXPECT_EQ(console::CellAt(4, 2), (console::Cell{'Q', 15 + 16}));
    // The window starts on row 5, white on black.
    EXPECT_EQ(console::CellAt(1, 5), (console::Cell{'x', 15}));
}

TEST(ToolScreen, FrameInsideIsTheClearedWindow) {
    console::StartForTest("");
    // Corners at (10, 8) and (70, 10) leave columns 11 to 69 of row 9 as the inside, and the write
    // below lands there without being positioned.
    DrawFrame(10, 8, 70, 10, 15, 4);
    console::Write("ab");
    EXPECT_EQ(console::CellAt(10, 8).character, 0xDA);
    EXPECT_EQ(console::CellAt(70, 10).character, 0xD9);
    EXPECT_EQ(console::CellAt(70, 9).character, 0xB3);
    EXPECT_EQ(console::CellAt(11, 9), (console::Cell{'a', 15 + 64}));
    EXPECT_EQ(console::CellAt(69, 9), (console::Cell{' ', 15 + 64}));
    EXPECT_EQ(console::CellAt(71, 9), (console::Cell{' ', 7}));
}

TEST(ToolScreen, SetAttributeNeverBlinks) {
    console::StartForTest("");
    // The bit worth 128 is dropped before the split: 200 - 128 = 72 = 4 * 16 + 8, so foreground 8
    // on background 4.
    const int cases[][3] = {{79, 15, 4}, {200, 8, 4}, {255, 15, 7}, {7, 7, 0}};
    for (const auto& c : cases) {
        SetAttribute(c[0]);
        EXPECT_EQ(console::Foreground(), c[1]) << c[0];
        EXPECT_EQ(console::Background(), c[2]) << c[0];
    }
}

} // namespace
