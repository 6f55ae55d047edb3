// The drop file: where it is, how its lines become the call data (word capitals for the names,
// the port, the graphics mode, the numbers), and the end with code 4 when it is missing.
#include <climits>
#include <string>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

constexpr std::size_t kNameLimit = 35;
constexpr std::size_t kSpeedLimit = 35;

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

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

// A decimal number with an optional sign and nothing else; any other text gives 0.
long NumberOf(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        if (value < LONG_MAX / 10 - 10) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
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

} // namespace

int PortDigits(std::string_view portLine) {
    portLine = TrimBlanks(portLine);
    if (portLine.size() <= 3) return 0;
    int value = 0;
    for (char c : portLine.substr(3)) {
        if (c < '0' || c > '9') break;
        if (value < 10000) value = value * 10 + (c - '0');
    }
    return value;
}

std::string DropFilePath(std::string_view directory) {
    std::string path = Environment("DOORKIT_DROPFILE");
    if (!path.empty()) return path;
    return dos::JoinPath(directory, "DORINFO1.DEF");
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
    std::string path = DropFilePath(directory);
    auto reader = dos::TextReader::TryOpen(path);
    if (!reader) Terminate(4);

    // Lines 1 to 12; a short file leaves the rest empty, an overlong line is cut by the reader.
    std::string lines[13];
    std::string line;
    for (int n = 1; n <= 12 && reader->ReadLine(line); ++n) lines[n] = TrimBlanks(line);
    reader->Close();

    CallData& call = s.call;
    call.BbsName = UpperText(lines[1]);
    call.SysopName = PersonName(lines[2], lines[3]);
    int port = PortDigits(lines[4]);
    call.LocalMode = port == 0;
    call.PortNumber = call.LocalMode ? -1 : port - 1;
    call.SpeedText = lines[5].substr(0, kSpeedLimit);
    call.CallerName = PersonName(lines[7], lines[8]);
    call.CallerLocation = lines[9];
    call.AnsiOn = lines[10] != "0";
    call.SecurityLevel = static_cast<std::uint16_t>(NumberOf(lines[11]) & 0xFFFF);
    long minutes = NumberOf(lines[12]);
    call.MinutesLeft = static_cast<int>(minutes > INT_MAX    ? INT_MAX
                                        : minutes < -INT_MAX ? -INT_MAX
                                                             : minutes);
    s.settings.NodeNumber = std::string(node);

    OpenLink(call.LocalMode);
    StartClock();
    ResetIdle();
}

} // namespace doorkit
