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
// a command that writes its own output to standard output.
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

// Writes code page 437 text at the cursor; CR, LF, BS and BEL act as on the PC console.
void Write(std::string_view text);
// Writes the text and a line end.
void WriteLine(std::string_view text = {});
void Flush();

// A key without echo: the character, or nullopt at the end of input (no terminal and standard
// input exhausted), which callers treat as being told to leave. Escape sequences of arrow and
// function keys are read whole and return 0.
std::optional<unsigned char> ReadKey();
// A line with echo, ended by Enter, at most `maxLength` characters; nullopt at the end of input.
std::optional<std::string> ReadLine(std::size_t maxLength = 255);

// Waits a number of milliseconds (the screen is flushed first).
void Delay(int milliseconds);

} // namespace console
