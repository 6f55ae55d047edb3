// The keys and lines that the two editors of the tool (COLORS and SEARCHFILE) read. On a terminal
// they are the console's keys and lines as they are. Without one they come from a script on
// standard input, where a key is usually followed by its own line end ("r\nq\ny"): that line end
// only closes the key's line and is neither a key of its own nor an empty line to read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Forgets a key read before: called when an editor starts.
void StartEditorInput();
// A key without echo; nullopt at the end of input.
std::optional<unsigned char> EditorKey();
// A line with echo; nullopt at the end of input.
std::optional<std::string> EditorLine(std::size_t maxLength = 255);
