// VERIFY's results file, which a sysop may edit and a disk may damage: any bytes read as it give
// only whole lines of ours, and every line kept is written back as the same line.
#include "tools/verify_results.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    if (size > 64 * 1024) return 0;
    file.Set(data, size);
    const VerifyResults results = ReadVerifyResultsFile(file.Path());
    for (const auto& [key, result] : results) {
        FUZZ_CHECK(key.first == result.NameKey && key.second == result.Address);
        FUZZ_CHECK(result.NameKey.size() == 30);
        FUZZ_CHECK(result.Banner.size() <= kBannerLineWidth);
        const std::string line = FormatVerifyLine(result);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        const auto again = ParseVerifyLine(line);
        FUZZ_CHECK(again && FormatVerifyLine(*again) == line);
        FUZZ_CHECK(!LastAnswerText(result).empty());
    }
    // The banner rule on the same bytes as a banner.
    const std::string_view banner(reinterpret_cast<const char*>(data), size);
    if (auto line = FirstVisibleLine(banner, false)) {
        FUZZ_CHECK(!line->empty() && line->size() <= kBannerLineWidth);
        for (char c : *line) {
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
        }
        FUZZ_CHECK(line->front() != ' ' && line->back() != ' ');
    }
    return 0;
}
