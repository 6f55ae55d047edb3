// Whole rows at once: a window as wide as the screen scrolls by moving its rows, and printable
// text is put a row's run at a time; both must leave the cells and lines that one character at
// a time leaves.
#include <gtest/gtest.h>

#include "platform/console.h"

namespace {

TEST(ConsoleRows, AFullWidthWindowScrollsOnlyItsRows) {
    console::StartForTest("");
    for (int row = 1; row <= 25; ++row) {
        console::GotoXY(1, row);
        console::Write(std::string(row == 25 ? 79 : 80, static_cast<char>('a' + row - 1)));
    }
    console::Window(1, 8, 80, 12);
    console::SetAttribute(0x1E);
    console::ClearScreen();
    for (int n = 1; n <= 7; ++n) console::WriteLine("line " + std::to_string(n));
    // A line of exactly 80 wraps at its last cell: the cursor goes down, no blank line follows.
    console::Write(std::string(80, '='));
    console::Write("after");
    for (int row = 1; row <= 25; ++row) {
        if (row >= 8 && row <= 12) continue;
        EXPECT_EQ(console::RowText(row).substr(0, 79),
                  std::string(79, static_cast<char>('a' + row - 1)))
            << row;
    }
    EXPECT_EQ(console::RowText(8).substr(0, 7), "line 5 ");
    EXPECT_EQ(console::RowText(9).substr(0, 7), "line 6 ");
    EXPECT_EQ(console::RowText(10).substr(0, 7), "line 7 ");
    EXPECT_EQ(console::RowText(11), std::string(80, '='));
    EXPECT_EQ(console::RowText(12), "after" + std::string(75, ' '));
    EXPECT_EQ(console::CellAt(3, 12).attribute, 0x1E);
    EXPECT_EQ(console::CellAt(80, 12).attribute, 0x1E);
    EXPECT_EQ(console::WhereX(), 6);
    EXPECT_EQ(console::WhereY(), 5);
    const std::string output = console::TakeOutput();
    EXPECT_NE(output.find("\nline 6\nline 7\n" + std::string(80, '=')), std::string::npos)
        << output.substr(output.size() - 200);

    // A narrower window over the rows that moved scrolls cell by cell within its columns.
    console::Window(11, 9, 20, 11);
    console::WriteLine("one");
    console::WriteLine("two");
    console::WriteLine("three");
    EXPECT_EQ(console::RowText(8).substr(0, 7), "line 5 ");
    EXPECT_EQ(console::RowText(9), "line 6    two       " + std::string(60, ' '));
    EXPECT_EQ(console::RowText(10), "line 7    three=====" + std::string(60, ' '));
    EXPECT_EQ(console::RowText(11),
              std::string(10, '=') + std::string(10, ' ') + std::string(60, '='));
    EXPECT_EQ(console::RowText(12), "after" + std::string(75, ' '));
}

} // namespace
