// The kit's drop file readers (DORINFO1.DEF and the node's DORINFO<x>.DEF, DOOR32.SYS, DOOR.SYS):
// what each kind gives before it becomes the call data, and the fault that names a line the door
// needs when it is missing or holds text where a number belongs. Not for the door.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doorkit::kit {

enum class DropKind { Dorinfo, Door32, DoorSys };

// One drop file as read, each text without leading and trailing blanks.
struct DropFile {
    DropKind kind = DropKind::Dorinfo;
    std::string path;    // as the sysop finds it, for the faults found after reading
    std::string bbsName; // empty when the kind has none (or the line is empty)
    // Empty when the kind has no sysop line (DOOR32.SYS).
    std::string sysopFirst;
    std::string sysopLast;
    std::string callerFirst;
    std::string callerLast;
    std::string location;
    std::string speed;
    std::uint16_t security = 0;
    long minutes = 0;
    bool local = true;
    int port = 0; // COM1 is 1; 0 in local mode
    bool ansi = false;
    bool rip = false;
    int node = 0; // the node the file names; 0 when it names none
    // DOOR32.SYS: the comm type (0 local, 1 serial, 2 telnet) and the comm or socket handle.
    int commType = -1;
    long handle = -1;
    std::string software; // DOOR32.SYS line 4
};

// What the end with code 4 says about a drop file the door cannot use.
struct DropFileFault {
    std::string text;
};

// The lines of a drop file as read (line 1 first) with what the readers share: a line the door
// needs, a number, and the fault that names the file and the line.
class DropLines {
  public:
    DropLines(std::string name, std::vector<std::string> lines)
        : name_(std::move(name)), lines_(std::move(lines)) {}
    // Line n without leading and trailing blanks; a missing line is a fault naming `what`.
    std::string Text(int n, std::string_view what) const;
    // Line n as a decimal number with an optional sign; anything else is a fault.
    long Number(int n, std::string_view what) const;
    // The fault: the file, the line, what it is and what is wrong with it.
    [[noreturn]] void Fault(int n, std::string_view what, std::string_view wrong) const;
    // A line's text as a fault shows it: no control bytes, and short.
    static std::string Shown(std::string_view text);
    std::size_t Count() const { return lines_.size(); }

  private:
    std::string name_;
    std::vector<std::string> lines_;
};

std::string TrimBlanks(std::string_view text);
// The number after "COM" on a port line ("COM2", "COM2:"): 0 for COM0 (local) or no number.
int PortDigits(std::string_view portLine);
// A full name split at its first blank into a first and a last name, both trimmed.
void SplitFullName(std::string_view full, std::string& first, std::string& last);

// DOORKIT_NAME=alias: the caller is known by the drop file's alias line, where it has one and
// it is not empty. Another value than alias is a DropFileFault.
bool NameFromAlias();

DropFile ReadDorinfo(const DropLines& lines);
DropFile ReadDoor32(const DropLines& lines);
DropFile ReadDoorSys(const DropLines& lines);

// The kind a file name says (DORINFO*.DEF, DOOR32*.SYS, DOOR*.SYS, any case), if it says one.
std::optional<DropKind> KindFromName(std::string_view path);
// The kind the first lines show: "COMn:" on line 1 is DOOR.SYS, a comm type 0-2 on line 1 and
// a number on line 2 is DOOR32.SYS, anything else DORINFO.
DropKind KindFromContents(const std::vector<std::string>& lines);
// DORINFO<x>.DEF: x is 1-9, 0 for node 10, A onwards for 11 and up.
std::string DorinfoName(int node);
// The node a DORINFO<x>.DEF name gives; 0 for any other name.
int NodeOfDorinfoName(std::string_view path);

// A drop file found and read: the kind's reader over its lines. Throws DropFileFault.
DropFile ParseDropFile(std::string_view path, const std::vector<std::string>& lines);

// Where the drop file is: DOORKIT_DROPFILE, else in `directory` (the current directory when
// empty) DORINFO1.DEF, the node's DORINFO<x>.DEF, door32.sys, door.sys, any case. `node` 0 is
// not known yet: any DORINFO<x>.DEF stands for the node's own. `lookedFor` gets what was
// searched when none is found.
std::optional<std::string> FindDropFile(std::string_view directory, int node,
                                        std::string* lookedFor = nullptr);
// Up to the 52 lines of the longest kind, each cut at 255 characters.
std::optional<std::vector<std::string>> ReadDropLines(std::string_view path);

} // namespace doorkit::kit
