// The console's POSIX side: the keyboard in raw mode and its restoring, the watch for Ctrl-C and
// termination signals, reading bytes with a time limit, writing bytes to the screen's
// descriptor, and the in-memory stand-ins that tests use instead of all of these.
#pragma once

#include <string>
#include <string_view>

namespace console::device {

// True when the descriptor is a terminal that takes ANSI sequences.
bool IsAnsiTerminal(int fd);
// Starts writing to `screenFd` and reading standard input: raw mode when that is a terminal, and
// Ctrl-C, SIGINT, SIGTERM and SIGHUP noted as a break request. A second signal before the
// program looked at the first one restores the keyboard and ends the process at once.
void Open(int screenFd);
// Reads from `input` and collects the output in memory instead; Sleep returns at once.
void UseMemory(std::string input);
std::string TakeMemoryOutput();
// What WriteError collected in memory.
std::string TakeMemoryErrors();

enum class Got { Byte, End, Timeout, Interrupted };
// The next input byte; `timeoutMs` below 0 waits without limit. Interrupted: a break request is
// pending. End stays once reached.
Got ReadByte(unsigned char& byte, int timeoutMs);
void Write(std::string_view bytes);
// Writes to standard error, unless the screen is standard error already.
void WriteError(std::string_view bytes);
// Waits, returning early on a break request.
void Sleep(int milliseconds);

bool BreakRequested();
void ClearBreak();
// Gives the keyboard its modes from before Open; later calls do nothing.
void RestoreKeyboard();

} // namespace console::device
