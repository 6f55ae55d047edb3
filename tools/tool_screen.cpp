// The utilities every QUILLKIT command shares: the fixed-width text forms (padding, centring,
// the compact right alignment of phone numbers), colours as PC attributes, the frame and the
// tool header that each command shows first.
#include "tools/tool_screen.h"

#include <algorithm>

#include "listing/listing.h"
#include "platform/console.h"
#include "tools/tool.h"

namespace {

constexpr std::string_view kHeaderTitle =
    "  QUILLKIT.EXE ; The QUILLARD Accessory Tools Program, Version ";
constexpr std::string_view kHeaderNotice =
    "  Listings, search files, renumbering and imports for the QUILLARD door";

// Half of n taken to the nearest whole number, halves upwards.
int HalfRoundedUp(int n) {
    return (n + 1) / 2;
}

std::string Blanks(int count) {
    return std::string(static_cast<std::size_t>(std::max(count, 0)), ' ');
}

} // namespace

std::string UpperCopy(std::string_view text) {
    return UpperAsciiText(text);
}

std::string PadRight(std::string_view text, int width) {
    std::string out;
    AppendPadRight(out, text, width);
    return out;
}

void AppendPadRight(std::string& out, std::string_view text, int width) {
    const auto size = static_cast<std::size_t>(std::max(width, 0));
    const std::size_t kept = std::min(text.size(), size);
    out.append(text.data(), kept);
    out.append(size - kept, ' ');
}

std::string CentreIn(std::string_view text, int width) {
    int lead = HalfRoundedUp(width) - HalfRoundedUp(static_cast<int>(text.size())) - 1;
    return PadRight(Blanks(lead) + std::string(text), width);
}

std::string CentreLine(std::string_view text) {
    int lead = 39 - HalfRoundedUp(static_cast<int>(text.size()));
    return PadRight(Blanks(lead) + std::string(text), 80);
}

std::string RightAlignCompact(std::string_view text, int width) {
    std::string out;
    AppendRightAlignCompact(out, text, width);
    return out;
}

void AppendRightAlignCompact(std::string& out, std::string_view text, int width) {
    // The blanks before the text without its blanks, that line cut or filled to the width.
    const auto size = static_cast<std::size_t>(std::max(width, 0));
    const auto compact = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
    const auto lead = static_cast<std::size_t>(std::max(width - static_cast<int>(compact) - 1, 0));
    const std::size_t start = out.size();
    out.append(std::min(lead, size), ' ');
    for (char c : text) {
        if (out.size() - start == size) break;
        if (c != ' ') out += c;
    }
    out.append(size - (out.size() - start), ' ');
}

void SetAttribute(int value) {
    console::SetForeground(value % 16);
    console::SetBackground((value / 16) % 8);
}

void DrawFrame(int left, int top, int right, int bottom, int frameColour, int backColour) {
    console::Window(1, 1, 80, 25);
    console::SetForeground(frameColour);
    console::SetBackground(backColour);
    const std::string line(static_cast<std::size_t>(std::max(right - left - 1, 0)), '\xC4');
    console::GotoXY(left, top);
    // Without a terminal the texts inside are what counts; the frame is not written.
    console::Draw("\xDA" + line + "\xBF");
    for (int row = top + 1; row < bottom; ++row) {
        console::GotoXY(left, row);
        console::Draw("\xB3");
        console::GotoXY(right, row);
        console::Draw("\xB3");
    }
    console::GotoXY(left, bottom);
    console::Draw("\xC0" + line + "\xD9");
    console::Window(left + 1, top + 1, right - 1, bottom - 1);
    console::ClearScreen();
}

void ShowToolHeader() {
    console::Window(1, 1, 80, 25);
    console::SetBackground(0);
    console::ClearScreen();
    DrawFrame(1, 1, 80, 4, 14, 1);
    console::SetForeground(15);
    console::GotoXY(1, 1);
    console::Write(std::string(kHeaderTitle) + std::string(kToolVersion));
    console::GotoXY(1, 2);
    console::Write(kHeaderNotice);
    console::SetBackground(0);
    console::Window(1, 5, 80, 24);
}

void ShowFailure(std::string_view line) {
    console::WriteLine(line);
    console::AlsoToStandardError(line);
}

void ShowCommandTitle(std::string_view title) {
    console::SetBackground(4);
    console::WriteLine(CentreLine(title));
    console::SetBackground(0);
    console::WriteLine();
}
