// The text and screen utilities that every QUILLKIT command shares: the tool header, frames,
// colours and the fixed-width text forms of the listings and screens.
#pragma once

#include <string>
#include <string_view>

// A copy with a-z in capitals, every other character unchanged.
std::string UpperCopy(std::string_view text);
// Exactly `width` characters: the text cut or filled with blanks.
std::string PadRight(std::string_view text, int width);
// Exactly `width` characters with the text roughly centred (one column left of the middle).
std::string CentreIn(std::string_view text, int width);
// Exactly 80 characters with the text centred on the screen line.
std::string CentreLine(std::string_view text);
// Exactly `width` characters: the text without blanks, ending one column before the field's end.
std::string RightAlignCompact(std::string_view text, int width);
// PadRight and RightAlignCompact appended to `out`, for lines written once per entry.
void AppendPadRight(std::string& out, std::string_view text, int width);
void AppendRightAlignCompact(std::string& out, std::string_view text, int width);

// A PC attribute as text colours: foreground = value mod 16, background = (value div 16) mod 8.
void SetAttribute(int value);
// A single-line frame; the inside becomes the text window, cleared in `backColour`.
void DrawFrame(int left, int top, int right, int bottom, int frameColour, int backColour);
// The framed title of rows 1 to 4; the text window is left at rows 5 to 24, white on black.
void ShowToolHeader();
// A failure's message line, as WriteLine writes it, and without a terminal on standard error too.
void ShowFailure(std::string_view line);
// A command's title: a white-on-red bar across the window's row, then black again.
void ShowCommandTitle(std::string_view title);
