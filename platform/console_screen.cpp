// The console's cell model: window, cursor, wrap and scroll as the PC's text console did them.
#include "platform/console_screen.h"

#include <algorithm>

namespace console {

void ResetScreen(Screen& screen) {
    screen = Screen{};
}

void SetWindow(Screen& screen, int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) {
        return;
    }
    screen.left = left;
    screen.top = top;
    screen.right = right;
    screen.bottom = bottom;
    screen.column = left;
    screen.row = top;
}

void MoveCursor(Screen& screen, int column, int row) {
    int col = screen.left + column - 1;
    int r = screen.top + row - 1;
    if (column < 1 || row < 1 || col > screen.right || r > screen.bottom) return;
    screen.column = col;
    screen.row = r;
}

void PutCharacter(Screen& screen, unsigned char character) {
    screen.At(screen.column, screen.row) = {character, screen.attribute};
    // The cursor wraps at once, as on the PC: the bottom-right cell of a window scrolls it.
    if (++screen.column > screen.right) {
        screen.column = screen.left;
        LineFeed(screen);
    }
}

void LineFeed(Screen& screen) {
    if (screen.row < screen.bottom) {
        ++screen.row;
    } else {
        ScrollWindow(screen);
    }
}

void CarriageReturn(Screen& screen) {
    screen.column = screen.left;
}

void BackSpace(Screen& screen) {
    if (screen.column > screen.left) --screen.column;
}

void ScrollWindow(Screen& screen) {
    if (screen.left == 1 && screen.right == kColumns) {
        // Whole rows: the top one becomes the blank bottom one. A tool's run scrolls once for
        // every line it shows, tens of thousands in an import.
        std::rotate(screen.rowAt.begin() + screen.top - 1, screen.rowAt.begin() + screen.top,
                    screen.rowAt.begin() + screen.bottom);
        screen.cells[screen.rowAt[screen.bottom - 1]].fill({' ', screen.attribute});
        return;
    }
    for (int r = screen.top; r < screen.bottom; ++r) {
        for (int c = screen.left; c <= screen.right; ++c) screen.At(c, r) = screen.At(c, r + 1);
    }
    for (int c = screen.left; c <= screen.right; ++c) {
        screen.At(c, screen.bottom) = {' ', screen.attribute};
    }
}

void ClearWindow(Screen& screen) {
    for (int r = screen.top; r <= screen.bottom; ++r) {
        for (int c = screen.left; c <= screen.right; ++c) screen.At(c, r) = {' ', screen.attribute};
    }
    screen.column = screen.left;
    screen.row = screen.top;
}

void ClearToEndOfRow(Screen& screen) {
    for (int c = screen.column; c <= screen.right; ++c) {
        screen.At(c, screen.row) = {' ', screen.attribute};
    }
}

} // namespace console
