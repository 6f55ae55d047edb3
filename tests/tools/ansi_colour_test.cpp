/*
 * Checks how a text attribute byte becomes the numbers of an ANSI colour sequence, and how
 * WriteAnsiColour puts that code into a file with nothing after the closing "m".
 */
#include <gtest/gtest.h>

#include "../support/scratch_dir.h"
#include "tools/tool.h"

namespace {

TEST(AnsiColour, CodeOfEveryKindOfValue) {
    struct Case {
        int value;
        const char* code;
    };
    // The low four bits give the foreground and the next three the background: 79 is 4 * 16 + 15,
    // so bright white (1;37) on red (41). Blue and red swap places between the two numberings: 1
    // gives 34 and 4 gives 31.
    const Case cases[] = {
        {14, "1;33;40"},
        {7, "0;37;40"},
        {79, "1;37;41"},
        {31, "1;37;44"},
        {0, "0;30;40"},
        {15, "1;37;40"},
        {16, "0;30;44"},
        {1, "0;34;40"},
        {2, "0;32;40"},
        {3, "0;36;40"},
        {4, "0;31;40"},
        {5, "0;35;40"},
        {6, "0;33;40"},
        {8, "1;30;40"},
        {9, "1;34;40"},
        {10, "1;32;40"},
        {11, "1;36;40"},
        {12, "1;31;40"},
        {13, "1;35;40"},
        {32, "0;30;42"},
        {48, "0;30;46"},
        {64, "0;30;41"},
        {80, "0;30;45"},
        {96, "0;30;43"},
        {112, "0;30;47"},
        {127, "1;37;47"},
        // Blinking values are written as their steady twin, the value minus 128.
        {128, "0;30;40"},
        {142, "1;33;40"},
        {200, "1;30;41"},
        {255, "1;37;47"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiColourCode(static_cast<std::uint8_t>(c.value)), c.code) << c.value;
    }
}

TEST(AnsiColour, SequenceWithoutLineEnd) {
    ScratchDir dir;
    dos::TextWriter out = dos::TextWriter::Create(dir / "x.ans");
    WriteAnsiColour(out, AnsiColourCode(7));
    out.Close();
    EXPECT_EQ(dir.Read("x.ans"), "\x1b[0;37;40m");
}

} // namespace
