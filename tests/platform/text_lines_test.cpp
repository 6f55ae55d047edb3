// Text lines taken from the read buffer a piece at a time: line ends and cuts wherever the
// buffer's edge falls.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/scratch_dir.h"

namespace {

std::vector<std::string> Lines(const std::string& text, std::size_t maxLength) {
    ScratchDir dir;
    dir.Write("t.txt", text);
    dos::TextReader in = dos::TextReader::Open(dir / "t.txt");
    std::vector<std::string> lines;
    std::string line;
    while (in.ReadLine(line, maxLength)) lines.push_back(line);
    return lines;
}

TEST(TextLines, LineEndsAndCutsAcrossTheReadBuffer) {
    // The cases place their line ends by this number. It has to equal the reader's buffer size for
    // them to fall on the buffer's edge; with another size they would still pass but no longer
    // test that.
    constexpr std::size_t kBuffer = 64 * 1024;
    struct Case {
        const char* what;
        std::string text;
        std::size_t maxLength;
        std::vector<std::string> lines;
    };
    // Only CR followed by LF is a single line end: in "d\n\re" the LF ends "d" and the CR ends an
    // empty line. In the split case 65535 letters put the CR in the buffer's last byte and the LF
    // first in the next fill, where it must not add an empty line.
    const Case cases[] = {
        {"lone CR, LF, CR LF and LF CR", "a\rb\nc\r\nd\n\re", 255, {"a", "b", "c", "d", "", "e"}},
        {"CR LF split by the buffer's edge is one line end",
         std::string(kBuffer - 1, 'x') + "\r\nnext\r\n",
         kBuffer,
         {std::string(kBuffer - 1, 'x'), "next"}},
        {"a line longer than the buffer, cut, the rest skipped",
         std::string(kBuffer + 500, 'y') + "\r\nshort",
         80,
         {std::string(80, 'y'), "short"}},
        {"a line longer than the buffer, kept whole",
         "z" + std::string(kBuffer * 2, 'z') + "\n",
         kBuffer * 3,
         {std::string(kBuffer * 2 + 1, 'z')}},
        {"LF-only lines far from any CR",
         std::string(300, 'p') + "\n" + std::string(300, 'q') + "\n" + std::string(kBuffer, 'r') +
             "\rend",
         300,
         {std::string(300, 'p'), std::string(300, 'q'), std::string(300, 'r'), "end"}},
        {"an empty file", "", 80, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.maxLength), c.lines) << c.what;
}

} // namespace
