// The PC text console on an ANSI terminal: an 80 x 25 colour screen on the terminal's normal
// screen, text windows that scroll inside themselves, colours, cursor, keys and lines. Without a
// terminal on standard output the same texts are written as plain lines and keys and lines come
// from standard input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Sets the console up (terminal or plain mode, code page 437 or UTF-8 output, Ctrl-C) and
// restores the terminal at exit. `screenToStandardError` sends the screen to standard error, for
// a command that writes its own output to standard output. On a terminal it clears the screen,
// as setting the PC's text mode did. The first call counts; the other operations make it
// themselves when it was not made.
//
// Plain mode (the screen is not a terminal, or TERM is "dumb"): the 80 x 25 cells are kept as on
// a terminal, but a line is written whole: text that wraps at the window's edge goes on in the
// same line until the cursor is placed anew. A character on another row than the line being
// written starts a new line; one at a column already written on this line (a mark redrawn in
// place) is left out; a jump to the right is filled with blanks. A line end, a cleared window
// and a cleared rest of the line end the line. Nothing else is written for windows, colours or
// the cursor, and never an escape sequence; what Draw puts on the screen is not written at all.
//
// Ctrl-C (and SIGINT, SIGTERM, SIGHUP) ends the program at its next output, key wait or Delay
// with "^C", a line end and exit status 255 (a ProgramEnd thrown to main, so that destructors
// run); a second one before that ends it at once.
void Init(bool screenToStandardError = false);
// True when the screen is an ANSI terminal, false in plain mode.
bool IsTerminal();

// PC colours: 0 black ... 7 light grey, 8 dark grey ... 15 white; backgrounds 0 to 7.
void SetForeground(int colour);
void SetBackground(int colour);
// A PC text attribute: foreground = value mod 16, background = (value div 16) mod 8, no blink.
void SetAttribute(int value);
int Foreground();
int Background();

// The text window, in screen columns 1-80 and rows 1-25; output wraps and scrolls inside it.
void Window(int left, int top, int right, int bottom);
// Clears the window in the current background and puts the cursor at its top left.
void ClearScreen();
void ClearToEndOfLine();
// Moves the cursor to a column and row of the window (1-based).
void GotoXY(int column, int row);
int WhereX();
int WhereY();

// Writes code page 437 text at the cursor, wrapping at the window's right edge and scrolling
// the window at its bottom. CR goes to the window's first column, LF ends the line (as CR LF
// does), BS moves one column back, BEL rings; every other byte is a character of its cell (the
// other control bytes show as the PC's symbols, never as controls). The text is sent as UTF-8
// when LC_ALL, LC_CTYPE or LANG names UTF-8, else as the bytes themselves.
void Write(std::string_view text);
// Writes like Write, for the screen alone: a frame or a mark drawn in place, which plain mode
// leaves out.
void Draw(std::string_view text);
// A line end unless the cursor is at the start of a line already (in plain mode: unless the
// line being written is empty), so that what follows, a run-time error report on standard
// error for one, starts on a line of its own.
void EndLine();
// Writes the text and a line end.
void WriteLine(std::string_view text = {});
// A failure's message for the script or cron job that ran the program: without a terminal it is
// written to standard error as well, after what the screen holds so far (the screen shows it
// too; the caller writes it there). On a terminal, or with the screen on standard error, nothing.
void AlsoToStandardError(std::string_view line);
// Sends what was written; key waits and Delay do it themselves, and long output is sent as it
// goes.
void Flush();

// A key without echo: the character, or nullopt at the end of input (no terminal and standard
// input exhausted), which callers treat as being told to leave. Escape sequences of arrow and
// function keys (and Alt with a key) are read whole and return 0; a lone Escape is 27. Enter is
// 13 (CR, LF and CR LF alike), Backspace and Delete are 8; typed UTF-8 becomes code page 437,
// or 0 for a character that the code page lacks.
std::optional<unsigned char> ReadKey();
// A line with echo, ended by Enter, at most `maxLength` characters (more are ignored);
// Backspace takes back a character, other control keys are ignored. The echo ends with a line
// end; in plain mode the finished line is echoed at once. nullopt at the end of input before
// any key; a last line without its line end is returned as a line.
std::optional<std::string> ReadLine(std::size_t maxLength = 255);

// Waits a number of milliseconds (the screen is flushed first; not waiting under StartForTest).
void Delay(int milliseconds);

// One character cell of the 80 x 25 screen: a code page 437 character and its PC attribute.
struct Cell {
    unsigned char character = ' ';
    unsigned char attribute = 7;
    bool operator==(const Cell&) const = default;
};
// What the screen holds at a screen column 1-80 and row 1-25 (the same in plain mode).
Cell CellAt(int column, int row);
// The 80 characters of a screen row.
std::string RowText(int row);

// For tests: restarts the console without a terminal, in plain mode, on a blank screen, reading
// keys and lines from `input` and collecting what it writes instead of sending it anywhere.
void StartForTest(std::string input, bool utf8 = false);
// What the console wrote since the start or the last call (the screen is flushed first).
std::string TakeOutput();
// What AlsoToStandardError wrote since the start or the last call.
std::string TakeErrorOutput();

} // namespace console
