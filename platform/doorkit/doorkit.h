// The door kit: every door service the door uses, on POSIX. The door fills one settings record
// (Config), the kit discovers one call-data record (Call) from the drop file, one watch routine
// checks carrier, time, inactivity, stalled output, the exit semaphore and signals whenever the
// door waits for a key or writes, and every end of the program goes through one exit path
// (Terminate) that runs the door's ExitHook exactly once.
//
// The caller is reached through a link chosen from DOORKIT_LINK (stdio, socket or local, over
// the drop file's comm type), the drop file and DOORKIT_PORT: port COM0 is
// local mode (the terminal the door runs on is caller and local screen at once); otherwise the
// serial device DOORKIT_PORT names, or standard input and output as Linux BBS hosts hand over a
// telnet or SSH connection. In remote mode the local screen (status line, local-only messages)
// is DOORKIT_LOCAL, or the door's own standard output for a serial caller, or nowhere.
//
// Colours are PC colour numbers: background 0-7 (8-15 act as 0-7), foreground 0-15, blink 0 or
// not 0. Texts are code page 437 bytes. DOORKIT_CHARSET=utf8 translates them for the caller, and
// UTF-8 keys back into code page 437 where it has the character; with cp437 the UTF-8 form of
// a letter code page 437 has is still taken as that letter. The terminal of local mode
// follows DOORKIT_CHARSET too, or, when it is unset, the locale (LC_ALL, LC_CTYPE, LANG: UTF-8
// or not); a local screen beside a remote caller follows the locale.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"       // UpperText, UpperChar: the door's code page 437 upper-casing
#include "platform/files.h"       // dos::RunTimeError
#include "platform/program_end.h" // what Terminate throws

namespace doorkit {

// --- the settings the door makes ------------------------------------------------------------

struct Settings {
    // Right-aligned on the status line and named in the error logs; at most 20 characters.
    std::string ProgramName;
    // The first five characters of the error log names.
    std::string LogPrefix;
    // Names the error logs, the exit semaphore ("RAXIT." + node) and shows on the status line.
    std::string NodeNumber = "001";
    // Runs once on every end of the program after it is set; reads Ending().
    std::function<void()> ExitHook;
    // No who-is-on-line record is written either way; kept for the door's start-up to set.
    bool OnlineStatusMessage = false;
    // For a serial caller: the line stays up when the door ends (no hang-up on close).
    bool KeepFossilOpen = false;
    // While on, local rows 1-23 hold the text and rows 24-25 the status display.
    bool StatusLineOn = false;
    // On: output returns without waiting for the link to take it (it is pushed at the next
    // write, key wait or Delay). Off: every service returns once its bytes are on the link.
    bool OutputBuffering = false;
};
Settings& Config();

// --- what the kit knows about the call --------------------------------------------------------

struct CallData {
    std::string CallerName;     // word capitals, at most 35 characters
    std::string CallerLocation; // the caller's city
    std::uint16_t SecurityLevel = 0;
    int MinutesLeft = 0;   // counted down once a minute from GetDorinfo on
    std::string SysopName; // word capitals, at most 35 characters
    std::string BbsName;   // upper-cased
    bool LocalMode = true; // the drop file names port COM0
    int PortNumber = -1;   // the caller's port counted from 0 (COM1); -1 in local mode
    std::string SpeedText; // at most 35 characters
    bool AnsiOn = false;   // the drop file's graphics line is not "0"; the door may set it
    bool RipOn = false;    // false unless the door sets it; GetDorinfo leaves it alone
    // The drop file says the caller takes RIP (DOOR32.SYS emulation 3): for the door to weigh
    // against its /R options.
    bool RipGraphics = false;
    // The node the drop file names (DOOR32.SYS, DOOR.SYS, the x of DORINFO<x>.DEF); 0 for none.
    int Node = 0;
    // DOORKIT_SYSOP_LEVEL: the least SecurityLevel at which a caller named like the sysop is the
    // sysop; none when unset (the name alone).
    std::optional<std::uint16_t> SysopLevel;
};
CallData& Call();

// Sets the kit up from its environment settings (DOORKIT_*), installs its signal handlers and
// chooses the local screen. Call it first; calling it again starts over (tests do).
void Init();

// --- output to the caller and the local screen ------------------------------------------------

void SetColor(int background, int foreground, int blink);
// SetColor, then the text; no line end. ANSI sequences inside the text pass unchanged.
void WriteText(int background, int foreground, int blink, std::string_view text);
// WriteText, then black on black, NewLine, and the given colours again.
void WriteLine(int background, int foreground, int blink, std::string_view text);
// CR LF.
void NewLine();
// A caller without ANSI gets a form feed. An ANSI caller gets a form feed while StatusLineOn,
// then light grey on black, ESC[2J and ESC[H: terminals that take a form feed as a line feed
// are cleared too. The local text area is cleared and its colours become light grey on black.
void ClearScreen();
// ESC[row;columnH for an ANSI caller (the local cursor always); nothing outside 1-25 x 1-80.
void MoveCursor(int row, int column);
// Sends what OutputBuffering held back.
void Flush();
// The door's fixed waits: output is pushed first, then the time passes.
void Delay(int milliseconds);

// --- the local screen only (never the caller) ----------------------------------------------------
// In local mode that is the terminal; in remote mode DOORKIT_LOCAL, the door's standard output
// for a serial caller, or nowhere.

void WriteLocal(std::string_view text);
void WriteLocalLine(std::string_view text = {});
void ClearLocalScreen();
void SetLocalColor(int background, int foreground);
// The local text attribute (foreground + 16 * background); light grey on black (7) at start.
int LocalTextAttribute();

// --- input ------------------------------------------------------------------------------------

// Waits for a key of the caller or the local keyboard and returns it as typed. Escape sequences
// (arrow, function, Alt keys) are read whole and never returned; a lone Escape is; CR LF and
// CR NUL are one Enter (13), and so is a lone LF. The watch runs while it waits.
char ReadKey();
// What becomes of the rest when a key typed past a full line ends it.
enum class Overflow {
    // Dropped, with the keys that came in the same burst (a paste, keys typed ahead), so that
    // none of them acts at the next prompt of another screen.
    Drop,
    // The word being typed is carried over and shown first at the next call, and the keys
    // after it go on into that line: the next field of the same form.
    CarryToNextLine,
};
// Reads one line with the door's editing rules: maximum 0 means 77, tab width above 32 means 8,
// colour 16 or more means 7. Codes 32-126 and the letters of code page 437 are taken.
std::string InputLine(int maxLength, int tabWidth, int colour, Overflow overflow = Overflow::Drop);
// Drops every key typed ahead, by the caller or at the local keyboard (the sysop's Ctrl-C still
// ends the program), and a word carried over from a full line: for a question whose answer
// throws work away, which a paste or a key typed too soon must not answer. Waits for nothing.
void PurgeInput();

// --- files ------------------------------------------------------------------------------------

// Clears the screen and sends every line of the file unchanged with CR LF; a file that cannot be
// opened gives "Error :" + its DOS error number + " File Not Found..." in yellow.
void ShowRawFile(std::string_view path);
// Shows a display file as it is (up to a DOS end-of-file mark, Ctrl-Z). A name without an
// extension gets ".ANS" for an ANSI caller when that file exists, else ".ASC". `colour`, `mode`
// and `flag` are accepted and not used.
void ShowFile(int colour, int mode, int flag, std::string_view name, std::string_view directory);
// Reads the drop file and fills Call(), sets Config().NodeNumber = `node` and opens the caller's
// link. The drop file is DOORKIT_DROPFILE (its kind from its name, else from its contents), else
// the first found in `directory` (the current directory when empty) of DORINFO1.DEF, the node's
// DORINFO<x>.DEF (x: 1-9, 0 for node 10, A onwards for 11 and up), DOOR32.SYS and DOOR.SYS, any
// case. None found, a line the door needs missing, or text where a number belongs: the program
// ends with code 4, and Ending().Detail says what was looked for or names the file and the line.
// The sysop's name is DOORKIT_SYSOP ("First Last") when set; the BBS's name is the drop file's,
// else DOORKIT_BBSNAME, else DOOR32.SYS's software name, else "the BBS". DOORKIT_TIME_UNIT=seconds
// reads DOOR32.SYS's time left as seconds.
void GetDorinfo(std::string_view node, std::string_view directory);
// Local mode: true. Remote: (re)opens the caller's link in raw mode, with RTS/CTS flow control on
// a serial port unless OutputBuffering is on; false when it cannot be opened.
bool FossilPresent();
// Draws the status display on local rows 24-25 while StatusLineOn, else removes it.
void UpdateStatusLine();
// Appends date, time and the text to DOORKIT_DEBUG when it is set.
void DebugLog(std::string_view text);
// Makes this door the one that runs on its node, by a lock on `claimPath` held until the end:
// an older door of ours that still holds it (the host missed its caller's hang-up and gave the
// node away) is ended as carrier lost, with NodeTakenOver set, and waited for. A door that does
// not end in time is killed; the wait after that is bounded too.
void ClaimNode(std::string_view claimPath);
// Where the door writes its error logs, in the order to try them, each ending with "/":
// DOORKIT_LOGDIR alone when it is set; else the executable's directory when it can be written,
// then the current directory (the host's node directory), for a log the first cannot take.
std::vector<std::string> LogDirectories();

// --- text helpers -----------------------------------------------------------------------------

using cp437::UpperChar;
using cp437::UpperText;
// First letter and every letter after a blank or hyphen upper-cased, the others lower-cased,
// code page 437 letters included: the form of CallerName and SysopName.
std::string WordCapitals(std::string_view text);
// The text and blanks up to the width; a longer text cut to its first `width` characters.
std::string AlignLeft(std::string_view text, int width);
// Blanks and the text up to the width; a longer text cut to its first `width` characters.
std::string AlignRight(std::string_view text, int width);
// (width - length) div 2 blanks, then the text.
std::string CentreText(std::string_view text, int width);
// CentreText, then blanks through column width + 1.
std::string CentreFill(std::string_view text, int width);
std::string RepeatChar(int count, char character);
std::string IntText(std::int16_t value);
std::string WordText(std::uint16_t value);
// "HH:MM:SS", local time.
std::string TimeText();
// "MM-DD-YY", local time.
std::string DateText();

// --- DESQview: never present here ---------------------------------------------------------------

struct DesqviewVersion {
    bool Present = false;
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
};
// The installation check: always absent.
DesqviewVersion QueryDesqview();
// Key waits block in poll, so there is no time slice to give back.
void ReleaseTimeSlice();
// Ends the call as a key wait would on a hang-up, an end or takeover signal, a lost carrier or
// the time used up: for waits that read no key.
void WatchCall();

// --- outside programs -------------------------------------------------------------------------

// Starts `program` with `argsText` split at blanks (no shell), its standard input, output and
// error on the caller's link, and waits for it. A name without "/" is looked for in the current
// directory, then on PATH (/usr/local/bin:/usr/bin:/bin when unset). Afterwards the link is back
// in the kit's mode and what the caller sent meanwhile is discarded. Yields the exit status
// (128 + signal for a killed program), or nullopt when the program could not be started.
// `directory`, when given, is the program's current directory (the program itself is still
// looked for from the door's).
std::optional<int> RunProgram(std::string_view program, std::string_view argsText,
                              std::string_view directory = {});

// --- the exit path
// --------------------------------------------------------------------------------

struct RunTimeErrorInfo {
    int Number = 0;
    std::uint16_t Segment = 0;
    std::uint16_t Offset = 0;
    std::string Path;
    std::string Reason;
};

// What is ending the program, for the ExitHook to read.
struct ExitInfo {
    // The termination code; for a run-time error, its number. The exit status is this code,
    // except that 10 (caller logged off) gives 0.
    int Code = 0;
    // Set for a run-time error. The hook clears it once it has reported the error itself;
    // otherwise the kit shows the platform's "Runtime error N at SSSS:OOOO." report.
    std::optional<RunTimeErrorInfo> Error;
    // What the kit knows beyond the code, for the log (code 4: the drop file looked for, or the
    // line it cannot use; code 1: a newer door took the node); empty otherwise.
    std::string Detail;
    // A newer door started on this node: the node's files are that door's now.
    bool NodeTakenOver = false;
};
ExitInfo& Ending();

// Every end of the door goes through here (never std::exit), so that the hook runs and the stack
// unwinds to Run, running every destructor on the way.
// Ends the program with a termination code: pending output is sent, the local colours become
// light grey on black, the ExitHook runs (once per program, never from a signal handler), the
// terminal modes are restored and a ProgramEnd with the status is thrown, for Run to return. A
// Terminate from inside the hook ends at once with its code, without running the hook again.
[[noreturn]] void Terminate(int code);
// The same end for a run-time error: Ending().Code is its number, Ending().Error its address.
[[noreturn]] void Terminate(const dos::RunTimeError& error);

// The door's main: runs the body and ends through Terminate with its result, or with the
// run-time error that escaped it; gives the exit status for main to return.
//   int main(int argc, char** argv) { return doorkit::Run([&] { return RunDoor(argc, argv); }); }
int Run(const std::function<int()>& body);

} // namespace doorkit
