// The text file reader that every text input goes through (drop file, templates, text listings,
// QUILLARD.XFR, search and help files): lines end at CR LF, LF or a lone CR, are cut at the
// length asked for, and never hold a line end; and the conversion of a UTF-8 line.
#include "fuzz/fuzz_support.h"
#include "platform/cp437.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    if (size < 1 || size > 256 * 1024) return 0;
    // The first byte picks the cut, as the readers' different line lengths do.
    const std::size_t cut = data[0];
    file.Set(data + 1, size - 1);
    try {
        dos::TextReader reader = dos::TextReader::Open(file.Path());
        std::string line;
        std::size_t lines = 0;
        std::size_t ends = 0;
        for (std::size_t i = 1; i < size; ++i) {
            if (data[i] == '\n' && !(i > 1 && data[i - 1] == '\r')) ++ends;
            if (data[i] == '\r') ++ends;
        }
        while (reader.ReadLine(line, cut)) {
            FUZZ_CHECK(line.size() <= cut);
            FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
            // A line of a UTF-8 text listing: one byte a character, shorter than its UTF-8.
            std::string converted = cp437::FromUtf8(line);
            FUZZ_CHECK(converted.size() <= line.size());
            if (cp437::IsUtf8BeyondAscii(line)) FUZZ_CHECK(converted.size() < line.size());
            ++lines;
        }
        FUZZ_CHECK(reader.Eof());
        // Every line end ends one line; text after the last one is one more.
        const bool tail = size > 1 && data[size - 1] != '\n' && data[size - 1] != '\r';
        FUZZ_CHECK(lines == ends + (tail ? 1 : 0));
        reader.Close();
    } catch (const dos::RunTimeError& error) {
        std::fprintf(stderr, "unexpected run-time error %d: %s\n", error.Number(), error.what());
        std::abort();
    }
    return 0;
}
