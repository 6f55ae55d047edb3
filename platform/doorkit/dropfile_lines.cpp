// What the drop file readers share: the lines of a file with the fault that names a missing line
// or text where a number belongs, a full name split into first and last, the port line, the kind
// of a drop file from its name or its first lines, and the node letters of DORINFO<x>.DEF.
#include <climits>
#include <string>

#include "platform/doorkit/dropfile.h"
#include "platform/doorkit/kit_state.h"

namespace doorkit::kit {
namespace {

// Only ASCII a-z change; bytes above 127 stay as they are. It serves the comparisons of file names
// and port lines below.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Both slashes separate, so "C:\BBS\door.sys" gives "door.sys"; a path without either comes back
// whole.
std::string BaseName(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Empty text is not a number, so Number() faults on an empty line and on a lone sign.
bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

} // namespace

// The log is a text file: a drop file's bytes must not break its lines.
std::string DropLines::Shown(std::string_view text) {
    constexpr std::size_t kShown = 20;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The cast to unsigned above matters here: with a signed char, code page bytes from 128 up
        // would be negative and turn into '?'.
        out += c < 32 || c == 127 ? '?' : static_cast<char>(c);
    }
    if (text.size() > kShown) out += "...";
    return out;
}

std::string TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

void DropLines::Fault(int n, std::string_view what, std::string_view wrong) const {
    throw DropFileFault{name_ + " line " + std::to_string(n) + " (" + std::string(what) + ") " +
                        std::string(wrong)};
}

std::string DropLines::Text(int n, std::string_view what) const {
    if (n < 1 || static_cast<std::size_t>(n) > lines_.size()) Fault(n, what, "is missing");
    return TrimBlanks(lines_[static_cast<std::size_t>(n) - 1]);
}

long DropLines::Number(int n, std::string_view what) const {
    std::string text = Text(n, what);
    std::string_view digits = text;
    bool negative = false;
    // One sign at most is taken off; "+-5" still has a sign left and faults. The fault shows the
    // text with its sign.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!AllDigits(digits)) Fault(n, what, "holds \"" + Shown(text) + "\", not a number");
    // The check in the loop stops taking digits before value * 10 + 9 could overflow. With a
    // 64-bit long, twenty nines give eighteen nines, which FillCallData then cuts to INT_MAX.
    long value = 0;
    for (char c : digits) {
        // Past the range the number stays at its largest: minutes left of a huge number are
        // still many.
        if (value < LONG_MAX / 10 - 10) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

bool NameFromAlias() {
    std::string value = Environment("DOORKIT_NAME");
    std::string lower = LowerAscii(value);
    if (lower.empty()) return false;
    if (lower == "alias") return true;
    throw DropFileFault{"DOORKIT_NAME holds \"" + DropLines::Shown(value) + "\", not alias"};
}

// "John van Dyke" gives "John" and "van Dyke". A single word must clear `last`, because
// FillCallData passes in strings that already hold the drop file's sysop name.
void SplitFullName(std::string_view full, std::string& first, std::string& last) {
    std::string name = TrimBlanks(full);
    std::size_t blank = name.find(' ');
    if (blank == std::string::npos) {
        first = name;
        last.clear();
        return;
    }
    // The two halves are trimmed as the DORINFO lines 7 and 8 are, so "Jo  Ann" is "Jo Ann".
    first = TrimBlanks(std::string_view(name).substr(0, blank));
    last = TrimBlanks(std::string_view(name).substr(blank + 1));
}

int PortDigits(std::string_view portLine) {
    std::string line = TrimBlanks(portLine);
    if (line.size() <= 3) return 0;
    int value = 0;
    for (char c : line.substr(3)) {
        if (c < '0' || c > '9') break;
        // The limit keeps a long run of digits from overflowing: "COM123456" stays at 12345.
        if (value < 10000) value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<DropKind> KindFromName(std::string_view path) {
    std::string name = Upper(BaseName(path));
    auto starts = [&](std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
    auto ends = [&](std::string_view suffix) {
        // Without the size check the subtraction would wrap for a name shorter than the suffix,
        // and compare would throw.
        return name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (starts("DORINFO") && ends(".DEF")) return DropKind::Dorinfo;
    // This must come before the plain DOOR test, which "DOOR32.SYS" would pass too.
    if (starts("DOOR32") && ends(".SYS")) return DropKind::Door32;
    if (starts("DOOR") && ends(".SYS")) return DropKind::DoorSys;
    return std::nullopt;
}

DropKind KindFromContents(const std::vector<std::string>& lines) {
    std::string first = lines.empty() ? std::string() : Upper(TrimBlanks(lines[0]));
    std::string_view port = first;
    if (!port.empty() && port.back() == ':') port.remove_suffix(1);
    // Digits are required after COM, so a DORINFO file whose BBS name is "COMET" is not taken for
    // DOOR.SYS.
    if (port.size() > 3 && port.substr(0, 3) == "COM" && AllDigits(port.substr(3))) {
        return DropKind::DoorSys;
    }
    // The second line decides: a BBS name of "1" is followed by the sysop's first name, not a
    // number.
    if ((first == "0" || first == "1" || first == "2") && lines.size() > 1 &&
        AllDigits(TrimBlanks(lines[1]))) {
        return DropKind::Door32;
    }
    return DropKind::Dorinfo;
}

std::string DorinfoName(int node) {
    char x;
    if (node >= 1 && node <= 9) {
        x = static_cast<char>('0' + node);
    } else if (node == 10) {
        x = '0';
    } else if (node >= 11 && node <= 36) {
        // Node 11 gives 'A' and node 36 gives 'Z', the last node with a name.
        x = static_cast<char>('A' + node - 11);
    } else {
        // FindDropFile relies on the empty name to leave such a node out of its search.
        return {};
    }
    return std::string("DORINFO") + x + ".DEF";
}

// Trying every name DorinfoName() can give keeps the two in step: "dorinfob.def" is node 12.
int NodeOfDorinfoName(std::string_view path) {
    std::string name = Upper(BaseName(path));
    for (int node = 1; node <= 36; ++node) {
        if (name == DorinfoName(node)) return node;
    }
    return 0;
}

DropFile ParseDropFile(std::string_view path, const std::vector<std::string>& lines) {
    // A known file name wins over the contents, which decide only for other names, such as
    // DOORKIT_DROPFILE may give.
    DropKind kind = KindFromName(path).value_or(KindFromContents(lines));
    DropLines drop(std::string(path), lines);
    DropFile file;
    switch (kind) {
    case DropKind::Door32: file = ReadDoor32(drop); break;
    case DropKind::DoorSys: file = ReadDoorSys(drop); break;
    case DropKind::Dorinfo:
        file = ReadDorinfo(drop);
        // The DORINFO lines hold no node, so it comes from the file name.
        file.node = NodeOfDorinfoName(path);
        break;
    }
    // Set after the switch, since each reader's result replaces the whole struct.
    file.path = std::string(path);
    return file;
}

} // namespace doorkit::kit
