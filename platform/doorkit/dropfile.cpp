// The drop file: where it is (DOORKIT_DROPFILE, else the search of the current directory), how
// the kind's reader becomes the call data (names in word capitals by the same rules from every
// kind, the sysop and BBS names with their settings, the graphics, the numbers), and the end with
// code 4 naming what was looked for or the line that cannot be used.
#include <climits>
#include <filesystem>
#include <string>

#include "platform/doorkit/dropfile.h"
#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

constexpr std::size_t kNameLimit = 35;
constexpr std::size_t kSpeedLimit = 35;
// DOOR.SYS has 52 lines; no kind has more that the kit reads.
constexpr std::size_t kMostLines = 52;

// The code page 437 capitals that have small forms, and those forms.
unsigned char LowerChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    switch (c) {
    case 128: return 135;
    case 142: return 132;
    case 143: return 134;
    case 144: return 130;
    case 146: return 145;
    case 153: return 148;
    case 154: return 129;
    case 165: return 164;
    default: return c;
    }
}

std::string PersonName(std::string_view first, std::string_view last) {
    std::string joined(first);
    if (!last.empty()) {
        joined += ' ';
        joined += last;
    }
    std::string name = WordCapitals(joined);
    if (name.size() > kNameLimit) name.resize(kNameLimit);
    return name;
}

// The node a node text names ("002" is 2); 0 when it is not a number.
int NodeNumberOf(std::string_view node) {
    if (node.empty() || node.size() > 4) return 0;
    int value = 0;
    for (char c : node) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A relative path as the sysop finds it: from the door's current directory (the node's).
std::string ShownPath(std::string_view path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::string(path), error);
    return error ? std::string(path) : absolute.lexically_normal().string();
}

// DOORKIT_TIME_UNIT: some hosts write DOOR32.SYS's time left in seconds.
bool TimeLeftInSeconds() {
    std::string value = Environment("DOORKIT_TIME_UNIT");
    std::string lower = LowerAscii(value);
    if (lower.empty() || lower == "minutes") return false;
    if (lower == "seconds") return true;
    throw DropFileFault{"DOORKIT_TIME_UNIT holds \"" + DropLines::Shown(value) +
                        "\", not seconds or minutes"};
}

// DOORKIT_SYSOP_LEVEL: a caller named like the sysop must have this security level too.
std::optional<std::uint16_t> SysopLevelSetting() {
    std::string value = TrimBlanks(Environment("DOORKIT_SYSOP_LEVEL"));
    if (value.empty()) return std::nullopt;
    bool digits = value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos;
    long level = digits ? std::stol(value) : -1;
    // Ignoring a mistyped level would let the name alone make a caller the sysop.
    if (level < 0 || level > 65535) {
        throw DropFileFault{"DOORKIT_SYSOP_LEVEL holds \"" + DropLines::Shown(value) +
                            "\", not a level from 0 to 65535"};
    }
    return static_cast<std::uint16_t>(level);
}

std::string_view KindName(DropKind kind) {
    switch (kind) {
    case DropKind::Dorinfo: return "DORINFO";
    case DropKind::Door32: return "DOOR32.SYS";
    case DropKind::DoorSys: return "DOOR.SYS";
    }
    return "";
}

[[noreturn]] void EndForDropFile(std::string detail) {
    S().exitInfo.Detail = std::move(detail);
    Terminate(4);
}

void FillCallData(const DropFile& drop) {
    CallData& call = S().call;
    std::string bbs = drop.bbsName;
    if (bbs.empty()) bbs = TrimBlanks(Environment("DOORKIT_BBSNAME"));
    if (bbs.empty()) bbs = drop.software;
    if (bbs.empty()) bbs = "the BBS";
    call.BbsName = UpperText(bbs);

    // A host may write a wrong sysop name (the caller's, on every line): the setting wins.
    std::string sysopFirst = drop.sysopFirst;
    std::string sysopLast = drop.sysopLast;
    std::string sysop = TrimBlanks(Environment("DOORKIT_SYSOP"));
    if (!sysop.empty()) SplitFullName(sysop, sysopFirst, sysopLast);
    call.SysopName = PersonName(sysopFirst, sysopLast);

    call.CallerName = PersonName(drop.callerFirst, drop.callerLast);
    call.CallerLocation = drop.location;
    std::optional<LinkKind> link = LinkSetting();
    call.LocalMode = link ? *link == LinkKind::Local : drop.local;
    // A caller the setting makes remote on a file that names no port is on the first.
    call.PortNumber = call.LocalMode ? -1 : std::max(drop.port, 1) - 1;
    call.SpeedText = drop.speed.substr(0, kSpeedLimit);
    call.AnsiOn = drop.ansi;
    call.RipGraphics = drop.rip;
    call.SecurityLevel = drop.security;
    call.SysopLevel = SysopLevelSetting();
    long minutes = drop.minutes;
    if (drop.kind == DropKind::Door32 && TimeLeftInSeconds()) minutes /= 60;
    call.MinutesLeft = static_cast<int>(minutes > INT_MAX    ? INT_MAX
                                        : minutes < -INT_MAX ? -INT_MAX
                                                             : minutes);
    call.Node = drop.node;
}

} // namespace

std::optional<std::string> FindDropFile(std::string_view directory, int node,
                                        std::string* lookedFor) {
    std::string named = Environment("DOORKIT_DROPFILE");
    if (!named.empty()) {
        if (dos::FileExists(named)) return named;
        if (lookedFor) *lookedFor = "looked for DOORKIT_DROPFILE " + ShownPath(named);
        return std::nullopt;
    }
    std::vector<std::string> names{"DORINFO1.DEF"};
    if (node == 0) {
        // Before the node is known: whichever node's file is there.
        for (int n = 2; n <= 36; ++n) names.push_back(DorinfoName(n));
    } else if (node != 1 && !DorinfoName(node).empty()) {
        names.push_back(DorinfoName(node));
    }
    names.push_back("DOOR32.SYS");
    names.push_back("DOOR.SYS");
    for (const std::string& name : names) {
        std::string path = dos::JoinPath(directory, name);
        if (dos::FileExists(path)) return dos::ResolveName(path);
    }
    if (lookedFor) {
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i) {
            list += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
            list += names[i];
        }
        *lookedFor = "looked for " + list + " in " + ShownPath(directory.empty() ? "." : directory);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> ReadDropLines(std::string_view path) {
    auto reader = dos::TextReader::TryOpen(path);
    if (!reader) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < kMostLines && reader->ReadLine(line)) lines.push_back(line);
    reader->Close();
    return lines;
}

} // namespace kit

std::string WordCapitals(std::string_view text) {
    std::string out(text);
    bool startOfWord = true;
    for (char& ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        ch = static_cast<char>(startOfWord ? UpperChar(c) : kit::LowerChar(c));
        startOfWord = c == ' ' || c == '-';
    }
    return out;
}

void GetDorinfo(std::string_view node, std::string_view directory) {
    using namespace kit;
    State& s = S();
    s.settings.NodeNumber = std::string(node);
    std::string lookedFor;
    std::optional<std::string> path = FindDropFile(directory, NodeNumberOf(node), &lookedFor);
    std::optional<std::vector<std::string>> lines;
    if (path) lines = ReadDropLines(*path);
    if (!lines) {
        std::string detail = lookedFor.empty() ? "cannot open " + ShownPath(*path) : lookedFor;
        DebugLog("no drop file: " + detail);
        EndForDropFile(detail);
    }

    DropFile drop;
    LinkChoice link;
    try {
        drop = ParseDropFile(ShownPath(*path), *lines);
        DebugLog("drop file " + drop.path + ", read as " + std::string(KindName(drop.kind)));
        FillCallData(drop);
        link = ChooseLink(drop);
    } catch (const DropFileFault& fault) {
        EndForDropFile(fault.text);
    }
    const CallData& call = s.call;
    DebugLog("caller \"" + call.CallerName + "\", security " + std::to_string(call.SecurityLevel) +
             ", " + std::to_string(call.MinutesLeft) + " minutes, sysop \"" + call.SysopName +
             "\"" + (call.SysopLevel ? " from level " + std::to_string(*call.SysopLevel) : "") +
             ", BBS \"" + call.BbsName + "\", node " + s.settings.NodeNumber +
             (drop.node > 0 ? " (the drop file's " + std::to_string(drop.node) + ")" : ""));

    OpenLink(link);
    StartClock();
    ResetIdle();
}

} // namespace doorkit
