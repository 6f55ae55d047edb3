// The text helpers of the door services: alignment, centring, repetition, numbers, and the
// date and time texts of the error logs and the status line.
#include <ctime>
#include <string>

#include "platform/doorkit/doorkit.h"

namespace doorkit {
namespace {

std::string TwoDigits(int value) {
    // The remainder keeps the last two digits, so 7 gives "07" and 126 gives "26".
    std::string text = std::to_string(value % 100);
    return text.size() < 2 ? "0" + text : text;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

} // namespace

std::string AlignLeft(std::string_view text, int width) {
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::string out(text.substr(0, w));
    out.resize(w, ' ');
    return out;
}

// Too long a text loses its end, not its start: "12345" in width 3 gives "123". A width of zero or
// less gives an empty text.
std::string AlignRight(std::string_view text, int width) {
    std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    if (text.size() >= w) return std::string(text.substr(0, w));
    return std::string(w - text.size(), ' ') + std::string(text);
}

// Blanks go on the left alone and the text is not cut: "abc" in width 10 gets (10 - 3) / 2 = 3
// blanks, and a text longer than the width comes back whole.
std::string CentreText(std::string_view text, int width) {
    int blanks = (width - static_cast<int>(text.size())) / 2;
    return std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') + std::string(text);
}

std::string CentreFill(std::string_view text, int width) {
    std::string out = CentreText(text, width);
    // One more than the width: "abc" in width 10 is filled to 11 characters.
    std::size_t through = width >= 0 ? static_cast<std::size_t>(width) + 1 : 0;
    if (out.size() < through) out.resize(through, ' ');
    return out;
}

std::string RepeatChar(int count, char character) {
    return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, character);
}

std::string IntText(std::int16_t value) {
    return std::to_string(value);
}

std::string WordText(std::uint16_t value) {
    return std::to_string(value);
}

std::string TimeText() {
    // One reading of the clock serves all three parts; separate ones could mix 10:59 with 11:00.
    std::tm now = LocalNow();
    return TwoDigits(now.tm_hour) + ":" + TwoDigits(now.tm_min) + ":" + TwoDigits(now.tm_sec);
}

std::string DateText() {
    std::tm now = LocalNow();
    return TwoDigits(now.tm_mon + 1) + "-" + TwoDigits(now.tm_mday) + "-" +
           TwoDigits(now.tm_year % 100);
}

} // namespace doorkit
