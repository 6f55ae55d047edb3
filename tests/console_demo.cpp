// A small program that draws a known screen on the console and reads keys and a line, for the
// end-to-end test of the console on a pseudo-terminal and through pipes.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "tools/tool_screen.h"

namespace {

// The count must not be negative: the cast would turn it into a huge size.
std::string Repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

// Input that ends early is a normal end with status 0, told by its text on the screen.
int EndOfInput() {
    console::WriteLine("end of input");
    return 0;
}

// "busy" and "wait" leave after the drawing; any other mode, "stderr" included, goes on to read
// keys and a line.
int Demo(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    console::Init(mode == "stderr");
    console::SetBackground(0);
    console::ClearScreen();
    DrawFrame(1, 1, 80, 4, 14, 1);
    console::SetForeground(15);
    console::Write("  Console check");

    console::Window(1, 1, 80, 25);
    console::SetAttribute(7);
    // Dots fill rows 6 to 11 around the window set next (columns 20 to 40, rows 7 to 10), so
    // output that leaves it would show.
    for (int row = 6; row <= 11; ++row) {
        console::GotoXY(1, row);
        console::Write(Repeat('.', 80));
    }
    console::Window(20, 7, 40, 10);
    console::SetAttribute(0x4E);
    console::ClearScreen();
    // Six lines for a window of four rows, so the text outruns it.
    for (int line = 1; line <= 6; ++line) console::WriteLine("line " + std::to_string(line));

    console::Window(1, 13, 80, 20);
    for (int value = 0; value < 32; ++value) {
        console::SetAttribute(value);
        std::string number = std::to_string(value);
        // Each number takes five cells, as in "<  7>" and "< 31>"; 32 of them fill two rows of 80.
        console::Write("<" + Repeat(' ', 3 - static_cast<int>(number.size())) + number + ">");
    }
    console::SetAttribute(7);
    console::GotoXY(1, 4);
    // The space after \xBB is needed: C, a and f are hex digits and would join the escape.
    console::Write("\xC9\xCD\xBB Caf\x82");

    console::Window(1, 18, 80, 18);
    console::Write("one-row prompt");
    console::WriteLine();

    console::Window(1, 20, 80, 25);
    console::SetAttribute(7);
    if (mode == "busy") {
        for (int line = 0; line < 1000000; ++line)
            console::WriteLine("busy " + std::to_string(line));
        return 0;
    }
    if (mode == "wait") {
        console::Write("Waiting");
        console::Delay(20000);
        console::WriteLine(" and done");
        return 0;
    }
    console::Write("Press a key: ");
    for (;;) {
        std::optional<unsigned char> key = console::ReadKey();
        if (!key) return EndOfInput();
        console::Write(std::to_string(*key) + " ");
        // A 0 does not end the loop, so the code that follows it is printed too.
        if (*key != 0) break;
    }
    console::WriteLine();
    console::Write("Type a line: ");
    std::optional<std::string> line = console::ReadLine(10);
    if (!line) return EndOfInput();
    console::Write("Got:");
    for (char c : *line) {
        char hex[4];
        // The cast keeps bytes above 127 at two digits; a negative char would print as FFFFFF82
        // and be cut off by the four-byte buffer.
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
        console::Write(hex);
    }
    console::WriteLine();
    console::Write("Press a key to end");
    if (!console::ReadKey()) return EndOfInput();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return dos::RunMain([&] { return Demo(argc, argv); });
}
