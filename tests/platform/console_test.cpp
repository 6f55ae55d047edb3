/*
 * Checks the console's 80 by 25 screen of character cells, the plain text it sends to standard
 * output, and the keys it reads. The console is shared state, so tests begin with StartForTest,
 * which takes the whole input beforehand. A write has two effects that are checked apart: it fills
 * cells, seen through RowText and CellAt, and it adds to a plain output that TakeOutput hands over
 * and empties. Cursor positions count from 1 within the current window, while cells and window
 * corners are given in screen coordinates.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "tools/tool_screen.h"

namespace {

// n must not be negative: the cast would turn it into an enormous length.
std::string Repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

// The text of a screen row between two columns (inclusive).
std::string Cells(int row, int from, int to) {
    // Columns count from 1 and string positions from 0: columns 20 to 40 become substr(19, 21).
    return console::RowText(row).substr(static_cast<std::size_t>(from - 1),
                                        static_cast<std::size_t>(to - from + 1));
}

// Every cell of the screen gets a letter of its row, in attribute 7.
void FillScreen() {
    // Comes first because GotoXY counts from the window's corner.
    console::Window(1, 1, 80, 25);
    console::SetAttribute(7);
    for (int row = 1; row <= 25; ++row) {
        console::GotoXY(1, row);
        // The last cell is left out: writing it would scroll the whole screen.
        console::Write(Repeat(static_cast<char>('a' + row - 1), row == 25 ? 79 : 80));
    }
}

// Starts each screen test on a fresh console with no keys waiting.
class ConsoleScreen : public ::testing::Test {
  protected:
    void SetUp() override { console::StartForTest(""); }
};

// The window is 21 columns by 4 rows. Three line ends bring the cursor to its bottom row and the
// next three scroll once each, pushing out "one", "two" and "three".
TEST_F(ConsoleScreen, ScrollingMovesOnlyTheWindowsCells) {
    FillScreen();
    console::Window(20, 5, 40, 8);
    console::SetAttribute(0x1E);
    console::ClearScreen();
    for (const char* line : {"one", "two", "three", "four", "five", "six"}) {
        console::WriteLine(line);
    }
    // Four rows: after six line ends the last five lines scrolled through, the bottom row blank.
    EXPECT_EQ(Cells(5, 20, 40), "four" + Repeat(' ', 17));
    EXPECT_EQ(Cells(6, 20, 40), "five" + Repeat(' ', 17));
    EXPECT_EQ(Cells(7, 20, 40), "six" + Repeat(' ', 18));
    EXPECT_EQ(Cells(8, 20, 40), Repeat(' ', 21));
    EXPECT_EQ(console::CellAt(40, 8).attribute, 0x1E);
    // Outside the window everything must still be as FillScreen wrote it. Row 25 is checked to
    // column 79 only, as its last cell was not filled.
    for (int row = 1; row <= 25; ++row) {
        std::string text = console::RowText(row);
        char letter = static_cast<char>('a' + row - 1);
        for (int column = 1; column <= (row == 25 ? 79 : 80); ++column) {
            bool inside = column >= 20 && column <= 40 && row >= 5 && row <= 8;
            if (inside) continue;
            // ASSERT stops at the first wrong cell, where a misplaced scroll could otherwise
            // report hundreds.
            ASSERT_EQ(text[column - 1], letter) << column << "," << row;
            ASSERT_EQ(console::CellAt(column, row).attribute, 7) << column << "," << row;
        }
    }
    EXPECT_EQ(console::WhereX(), 1);
    EXPECT_EQ(console::WhereY(), 4);
}

TEST_F(ConsoleScreen, WritingWrapsAtTheWindowsEdgeAndScrollsAtItsBottomRightCell) {
    FillScreen();
    console::Window(5, 10, 9, 11);
    // The window has five columns and two rows. "abcde" and "fghij" fill it, and the j in the
    // bottom-right cell scrolls at once, before k is written. The checks take in one column on
    // each side, which still holds FillScreen's j or k.
    console::Write("abcdefghijk");
    EXPECT_EQ(Cells(10, 4, 10), "jfghijj");
    EXPECT_EQ(Cells(11, 4, 10), "kk    k");
    EXPECT_EQ(console::WhereX(), 2);
    EXPECT_EQ(console::WhereY(), 2);
    // The screen's own bottom-right cell scrolls the whole screen, as on the PC.
    console::Window(1, 1, 80, 25);
    console::GotoXY(80, 25);
    console::Write("Z");
    // Z was written in row 25 and moved up with it.
    EXPECT_EQ(Cells(24, 79, 80), "yZ");
    EXPECT_EQ(console::RowText(25), Repeat(' ', 80));
    EXPECT_EQ(console::RowText(1), Repeat('b', 80));
}

TEST_F(ConsoleScreen, FrameAndHeaderLandInTheirCells) {
    console::SetBackground(0);
    console::ClearScreen();
    // Colour 14 on 1 is the attribute 16 * 1 + 14 = 0x1E, for the border and the inside alike.
    DrawFrame(1, 1, 80, 4, 14, 1);
    EXPECT_EQ(console::RowText(1), "\xDA" + Repeat('\xC4', 78) + "\xBF");
    EXPECT_EQ(console::RowText(2), "\xB3" + Repeat(' ', 78) + "\xB3");
    EXPECT_EQ(console::RowText(4), "\xC0" + Repeat('\xC4', 78) + "\xD9");
    EXPECT_EQ(console::CellAt(80, 4).attribute, 0x1E);
    EXPECT_EQ(console::CellAt(40, 3).attribute, 0x1E);
    // The corner at the end of row 4 moved the cursor to row 5 without scrolling anything.
    EXPECT_EQ(console::RowText(5), Repeat(' ', 80));
    EXPECT_EQ(console::CellAt(1, 5).attribute, 0x07);
    console::SetForeground(15);
    // DrawFrame left the cursor at column 2 of row 2, just inside the border, with its background
    // still set, so the text needs no GotoXY and gets 0x1F.
    console::Write("  QUILLKIT");
    EXPECT_EQ(Cells(2, 1, 11), "\xB3  QUILLKIT");
    EXPECT_EQ(console::CellAt(4, 2).attribute, 0x1F);
    EXPECT_EQ(console::Foreground(), 15);
    EXPECT_EQ(console::Background(), 1);
}

TEST_F(ConsoleScreen, ALineEndInAOneRowWindowBlanksTheRow) {
    FillScreen();
    console::Window(1, 13, 80, 13);
    console::SetAttribute(0x0E);
    console::Write("<#>, <D>efault, <Q>uit: ");
    // The only row is also the last, so the line end scrolls the prompt away.
    console::WriteLine();
    EXPECT_EQ(console::RowText(13), Repeat(' ', 80));
    EXPECT_EQ(console::CellAt(1, 13).attribute, 0x0E);
    EXPECT_EQ(console::RowText(12), Repeat('l', 80));
    EXPECT_EQ(console::RowText(14), Repeat('n', 80));
    EXPECT_EQ(console::WhereX(), 1);
    EXPECT_EQ(console::WhereY(), 1);
}

// The colour chart of the colour editor: 80-character rows that wrap and a rule on row 24.
TEST_F(ConsoleScreen, ColourChartRowsFollowFromWrapping) {
    console::Window(1, 14, 80, 25);
    console::SetBackground(0);
    console::ClearScreen();
    console::SetForeground(14);
    console::SetBackground(1);
    console::WriteLine(Repeat('=', 80));
    console::SetForeground(11);
    console::SetBackground(0);
    // The 80 characters above have already wrapped the cursor off their row, so it is placed anew;
    // the line end then leaves row 2 blank and the chart starts on row 3.
    console::GotoXY(1, 2);
    console::WriteLine();
    // Sixteen entries of 5 characters make exactly 80, so the wrap alone moves to the next row: b
    // = 0 fills window row 3 and leaves the cursor on row 4.
    for (int b = 0; b < 8; ++b) {
        for (int f = 0; f < 16; ++f) {
            console::SetForeground(f);
            console::SetBackground(b);
            std::string value = std::to_string(16 * b + f);
            console::Write("<" + Repeat(' ', 3 - static_cast<int>(value.size())) + value + ">");
        }
        EXPECT_EQ(console::WhereY(), b + 4);
    }
    console::SetForeground(11);
    console::SetBackground(0);
    // Fills window row 11, which is screen row 24. The wrap goes to row 12, the window's last, so
    // nothing scrolls.
    console::Write(Repeat('\xC4', 80));
    EXPECT_EQ(console::RowText(14), Repeat('=', 80));
    EXPECT_EQ(console::RowText(15), Repeat(' ', 80));
    EXPECT_EQ(Cells(16, 1, 10), "<  0><  1>");
    EXPECT_EQ(Cells(23, 76, 80), "<127>");
    // Entry f starts at column 5 * f + 1: 127 is b = 7 and f = 15, so column 76.
    EXPECT_EQ(console::CellAt(76, 23).attribute, 127);
    EXPECT_EQ(console::CellAt(6, 17).attribute, 17);
    EXPECT_EQ(console::RowText(24), Repeat('\xC4', 80));
    EXPECT_EQ(console::RowText(25), Repeat(' ', 80));
}

TEST_F(ConsoleScreen, ControlsCursorAndAttributes) {
    console::Window(11, 3, 30, 6);
    console::Write("abc\rX");
    EXPECT_EQ(Cells(3, 11, 13), "Xbc");
    // The cursor is at column 2, so the second \b finds it at column 1 already and does nothing.
    // \n also returns to column 1.
    console::Write("\b\bY\nnext");
    EXPECT_EQ(Cells(3, 11, 13), "Ybc");
    EXPECT_EQ(Cells(4, 11, 14), "next");
    console::Write("\a");
    EXPECT_EQ(console::WhereX(), 5);
    // Places outside the window and windows outside the screen change nothing.
    console::GotoXY(21, 1);
    console::GotoXY(1, 5);
    console::Window(0, 1, 80, 25);
    console::Window(10, 5, 9, 6);
    console::Window(1, 1, 81, 25);
    EXPECT_EQ(console::WhereX(), 5);
    EXPECT_EQ(console::WhereY(), 2);
    // This is screen cell 30, 5 only if the first window still stands.
    console::GotoXY(20, 3);
    console::Write("Q");
    EXPECT_EQ(console::CellAt(30, 5).character, 'Q');
    console::GotoXY(3, 2);
    console::ClearToEndOfLine();
    EXPECT_EQ(Cells(4, 11, 14), "ne  ");
    // The foreground is the low four bits and the background the three above them; bit 7 counts
    // for neither. 200 is 0xC8, so 8 and 12 - 8 = 4.
    struct Case {
        int value, foreground, background;
    } cases[] = {{0x1E, 14, 1}, {200, 8, 4}, {255, 15, 7}, {128, 0, 0}};
    for (const Case& c : cases) {
        console::SetAttribute(c.value);
        EXPECT_EQ(console::Foreground(), c.foreground) << c.value;
        EXPECT_EQ(console::Background(), c.background) << c.value;
    }
    console::SetForeground(9 + 16);
    console::SetBackground(12);
    EXPECT_EQ(console::Foreground(), 9);
    EXPECT_EQ(console::Background(), 4);
}

TEST(ConsolePlain, TextsBecomePlainLinesWithoutEscapes) {
    console::StartForTest("");
    console::SetForeground(12);
    console::WriteLine("Title");
    console::WriteLine();
    console::SetAttribute(0x1E);
    console::Write("Row three");
    // Moving right on the same row pads the plain line: 9 characters are out, so 10 spaces lead to
    // column 20.
    console::GotoXY(20, 3);
    console::Write("\xC5");
    // A progress mark redrawn in place is not written again.
    for (const char* mark : {"X", "\xC5", "X"}) {
        console::GotoXY(20, 3);
        console::Write(mark);
    }
    // A row change starts a new line; the cleared screen ends the line it was on.
    console::GotoXY(5, 7);
    // Going from row 3 to row 7 writes one line break, not four, and then 4 spaces to reach column
    // 5.
    console::Write("far");
    console::ClearScreen();
    console::Write("top again");
    console::GotoXY(1, 1);
    console::ClearToEndOfLine();
    // After the return to column 1 and the clearing, this becomes a line of its own, unlike the
    // marks redrawn above.
    console::Write("prompt: ");
    EXPECT_EQ(console::TakeOutput(),
              "Title\n\nRow three" + Repeat(' ', 10) + "\xC5\n    far\ntop again\nprompt: ");
    console::WriteLine();
    console::Write(Repeat('-', 80));
    console::WriteLine();
    // Control bytes come out as "?", so a text cannot pass an escape sequence to the terminal.
    console::Write("\x1b[31m\x01");
    EXPECT_EQ(console::TakeOutput(), "\n" + Repeat('-', 80) + "\n?[31m?");
}

// The cells wrap at the window's edge as on a terminal; the plain line goes on to its line end.
TEST(ConsolePlain, LongLinesAreWrittenWholeWhileTheCellsWrap) {
    // 76 characters. After the 21 of the message's start, 54 of the d's fit on the first row, and
    // the other 16 open the next.
    const std::string directory = "/srv/" + Repeat('d', 70) + "/";
    console::StartForTest("");
    console::Window(1, 5, 80, 24);
    console::WriteLine("! Warning! The file >" + directory + "QUILLARD.BBS< was not found!!");
    EXPECT_EQ(console::RowText(6).substr(0, 30), Repeat('d', 16) + "/QUILLARD.BBS<");
    // On the window's last row the wrap scrolls and keeps the row number.
    console::GotoXY(1, 20);
    console::Write(Repeat('=', 80) + "next");
    console::WriteLine();
    console::Write(Repeat('-', 80));
    console::WriteLine("after");
    // A line of exactly the window's width and its line end: one line, no empty one after it.
    console::WriteLine(Repeat('+', 80));
    // A cursor placed anew after a wrap starts a new line, as a row change does.
    console::Write(Repeat('*', 80));
    // The wrap and scroll left the cursor at this very place, so the call itself ends the line,
    // not a change of position.
    console::GotoXY(1, 20);
    console::Write("placed");
    // Column 10 gives 9 spaces, once: the text wraps over three rows of 11 cells but stays one
    // plain line.
    console::Window(10, 5, 20, 24);
    console::WriteLine("a narrow window, wrapped");
    EXPECT_EQ(console::TakeOutput(), "! Warning! The file >" + directory +
                                         "QUILLARD.BBS< was not found!!\n" + Repeat('=', 80) +
                                         "next\n" + Repeat('-', 80) + "after\n" + Repeat('+', 80) +
                                         "\n" + Repeat('*', 80) + "\nplaced\n" + Repeat(' ', 9) +
                                         "a narrow window, wrapped\n");
}

TEST(ConsolePlain, FramesAndMarksDrawnInPlaceAreNotWritten) {
    console::StartForTest("");
    DrawFrame(1, 1, 80, 4, 14, 1);
    console::SetForeground(15);
    // The plain line begins with three spaces: one for column 1, whose border is not written, and
    // the text's own two.
    console::Write("  QUILLKIT");
    console::Window(1, 8, 80, 24);
    console::Write(">> Sorting Imported Entries.. Please Wait..");
    for (const char* mark : {"\xC5", "\xB3"}) {
        console::GotoXY(50, 1);
        // Fills the cell without adding to the output, unlike Write.
        console::Draw(mark);
    }
    console::Window(1, 9, 80, 24);
    console::WriteLine("done");
    EXPECT_EQ(console::TakeOutput(),
              "   QUILLKIT\n>> Sorting Imported Entries.. Please Wait..\ndone\n");
    // The screen has them all the same.
    EXPECT_EQ(console::RowText(1), "\xDA" + Repeat('\xC4', 78) + "\xBF");
    EXPECT_EQ(console::CellAt(50, 8).character, 0xB3);
}

TEST(ConsolePlain, AFailureGoesToStandardErrorAsWellAfterTheScreen) {
    console::StartForTest("", true);
    console::Write("before ");
    console::WriteLine("!! Caf\x82 was not found !!");
    // Adds its own line end, and standard error gets this text alone, without "before ".
    console::AlsoToStandardError("!! Caf\x82 was not found !!");
    EXPECT_EQ(console::TakeErrorOutput(), "!! Café was not found !!\n");
    EXPECT_EQ(console::TakeOutput(), "before !! Café was not found !!\n");
}

TEST(ConsolePlain, CodePage437BecomesUtf8WhenTheLocaleSaysSo) {
    console::StartForTest("", true);
    // In UTF-8 mode control bytes become the code page's pictures instead of "?", so here too no
    // raw escape byte is written.
    console::Write("\xDA\xC4\xBF Caf\x82 \x01\x1b\x7f\xFF");
    EXPECT_EQ(console::TakeOutput(), "┌─┐ Café ☺←⌂\u00A0");
}

// Restarts the console for each input and collects keys as ints, so that byte 0x82 compares as
// 130.
std::vector<int> KeysOf(const std::string& input, bool utf8 = false) {
    console::StartForTest(input, utf8);
    std::vector<int> keys;
    while (std::optional<unsigned char> key = console::ReadKey()) keys.push_back(*key);
    // The end of input stays the end: no wait, no spin.
    EXPECT_FALSE(console::ReadKey().has_value());
    return keys;
}

// An escape sequence of whatever length arrives as a single 0, and the letter behind it must
// survive, which shows that reading stopped at the right byte. CR LF is one Enter, LF CR two. A
// character missing from code page 437 or broken UTF-8 gives 0 as well.
TEST(ConsoleKeys, SequencesEndsAndCharacters) {
    struct Case {
        std::string input;
        bool utf8;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[Ax", false, {0, 'x'}},
        {"\x1b[15~q", false, {0, 'q'}},
        {"\x1bOPq", false, {0, 'q'}},
        {"\x1b[[Aq", false, {0, 'q'}},
        {"\x1b[1;5Dq", false, {0, 'q'}},
        {"\x1bxq", false, {0, 'q'}},
        {"\x1b", false, {27}},
        {"\x1b\x1b[B", false, {27, 0}},
        {"\x1b\r", false, {27, 13}},
        {"y\r\nn\n\r", false, {'y', 13, 'n', 13, 13}},
        {"\x7f\b", false, {8, 8}},
        {"\xC3\xA9\xE2\x94\x80\xE2\x82\xACz", true, {0x82, 0xC4, 0, 'z'}},
        {"\xC3z", true, {0, 'z'}},
        {"\x82\xC4", false, {0x82, 0xC4}},
        {"", false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeysOf(c.input, c.utf8), c.keys) << c.input;
}

// Deleting on an empty line does nothing. With a limit of 3, the rest of "abcdef" is dropped, not
// carried into the next line. Text closed by the end of input instead of Enter still counts, as
// "last" shows.
TEST(ConsoleKeys, LinesAreEditedEchoedAndEndAtEndOfInput) {
    struct Case {
        std::string input;
        std::size_t maxLength;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello\r\nworld\n", 255, {"hello", "world"}},
        {"ab\x7f\x7f\x7f"
         "c\b"
         "de\n",
         255,
         {"de"}},
        {"abcdef\nxy\n", 3, {"abc", "xy"}},
        {"\x1b[Dx\x1b\n", 255, {"x"}},
        {"\n\nlast", 255, {"", "", "last"}},
        {"", 255, {}},
    };
    for (const Case& c : cases) {
        console::StartForTest(c.input);
        std::vector<std::string> lines;
        // Only an empty optional ends the loop; an empty line is a value holding "".
        while (std::optional<std::string> line = console::ReadLine(c.maxLength)) {
            lines.push_back(*line);
        }
        EXPECT_EQ(lines, c.lines) << c.input;
    }
}

TEST(ConsoleKeys, PlainModeShowsTheFinishedLine) {
    // Split in two because \x7fc would be read as one hex escape.
    console::StartForTest("ab\x7f"
                          "c\n",
                          true);
    console::Write("Enter location of QUILLARD.BBS: ");
    // The output gets only the finished "ac", with no trace of the deleted b. Enter also moves the
    // cursor to row 2, where "Caf" lands.
    EXPECT_EQ(console::ReadLine(), "ac");
    console::Write("Caf\x82");
    EXPECT_EQ(console::TakeOutput(), "Enter location of QUILLARD.BBS: ac\nCafé");
    EXPECT_EQ(console::RowText(1).substr(0, 34), "Enter location of QUILLARD.BBS: ac");
    EXPECT_EQ(console::WhereY(), 2);
}

TEST(ConsoleKeys, CtrlCEndsTheProgramWithStatus255ThroughItsMain) {
    console::StartForTest("ab\x03z");
    bool unwound = false;
    int status = dos::RunMain([&] {
        // The destructor would run on a normal return too, so the flag means something only
        // together with the status: 0 would say that ReadLine came back.
        struct Witness {
            bool& unwound;
            ~Witness() { unwound = true; }
        } witness{unwound};
        // Byte 3 arrives before any Enter, so this call does not return; the stack unwinds to
        // RunMain.
        console::ReadLine();
        return 0;
    });
    EXPECT_EQ(status, 255);
    EXPECT_TRUE(unwound) << "a destructor below main did not run";
    // The unfinished "ab" is not written, as plain output shows a typed line only once it is
    // complete.
    EXPECT_EQ(console::TakeOutput(), "^C\n");
}

} // namespace
