// The console's 80 x 25 cell model: what the PC screen would hold, with the text window, the
// cursor and the current attribute. Pure data and operations, without any output, so that the
// terminal renderer and the plain-line writer both follow the same screen.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"

namespace console {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The stored rows in screen order at first.
constexpr std::array<std::uint8_t, kRows> kRowsInOrder = [] {
    std::array<std::uint8_t, kRows> order{};
    for (int r = 0; r < kRows; ++r) order[r] = static_cast<std::uint8_t>(r);
    return order;
}();

struct Screen {
    std::array<std::array<Cell, kColumns>, kRows> cells{};
    // The stored row that shows at each screen row: a window as wide as the screen scrolls by
    // turning these, not by moving its cells.
    std::array<std::uint8_t, kRows> rowAt = kRowsInOrder;
    unsigned char attribute = 7;
    // The window and the cursor, in screen columns and rows (1-based).
    int left = 1, top = 1, right = kColumns, bottom = kRows;
    int column = 1, row = 1;

    Cell& At(int col, int r) { return cells[rowAt[r - 1]][col - 1]; }
    const Cell& At(int col, int r) const { return cells[rowAt[r - 1]][col - 1]; }
};

// A blank screen in light grey on black, the whole screen as the window.
void ResetScreen(Screen& screen);
// Makes the window the given screen area and homes the cursor; an area outside the screen or
// turned inside out is ignored, as the PC's window call did.
void SetWindow(Screen& screen, int left, int top, int right, int bottom);
// Moves the cursor to a window column and row; a place outside the window is ignored.
void MoveCursor(Screen& screen, int column, int row);
// Puts a character in the cursor's cell and advances; past the window's right edge the cursor
// goes to the first column of the next row, scrolling the window at its bottom row.
void PutCharacter(Screen& screen, unsigned char character);
// One row down, scrolling the window when the cursor is on its bottom row; the column stays.
void LineFeed(Screen& screen);
void CarriageReturn(Screen& screen);
// One column back, stopping at the window's left edge.
void BackSpace(Screen& screen);
// Moves the window's rows up by one and blanks its bottom row in the current attribute.
void ScrollWindow(Screen& screen);
void ClearWindow(Screen& screen);
void ClearToEndOfRow(Screen& screen);

} // namespace console
