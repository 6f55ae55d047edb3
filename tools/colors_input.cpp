// Key and line input of the COLORS and SEARCHFILE editors. A script drives them with one key or
// line per line of text, and also with keys run together ("rqy", "5wildcat"): the line end after
// a key is dropped when it comes next, and anything else is read as it is.
#include "tools/colors_input.h"

#include "platform/console.h"

namespace {

constexpr unsigned char kEnter = 13;

// Plain mode: the last thing read was a key other than Enter, so a line end may close it.
bool gAfterKey = false;

} // namespace

void StartEditorInput() {
    gAfterKey = false;
}

std::optional<unsigned char> EditorKey() {
    if (console::IsTerminal()) return console::ReadKey();
    std::optional<unsigned char> key = console::ReadKey();
    if (gAfterKey && key == kEnter) key = console::ReadKey();
    gAfterKey = key && *key != kEnter;
    return key;
}

std::optional<std::string> EditorLine(std::size_t maxLength) {
    if (console::IsTerminal() || !gAfterKey || maxLength == 0) {
        gAfterKey = false;
        return console::ReadLine(maxLength);
    }
    gAfterKey = false;
    std::optional<unsigned char> first = console::ReadKey();
    if (!first) return std::nullopt;
    if (*first == kEnter || *first < 32) return console::ReadLine(maxLength);
    // The line began right after the key ("5wildcat"): its first character is already read.
    std::string line(1, static_cast<char>(*first));
    console::Write(line);
    std::optional<std::string> rest = console::ReadLine(maxLength - 1);
    return line + rest.value_or("");
}
