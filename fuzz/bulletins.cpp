// The tool's text listings, the bulletins a BBS shows its callers: any bytes as a listing's
// records become LISTING, SHORTLIST and POSTERS files that hold no control byte but their line
// ends (and, in the .ANS file, its colour sequences), with every line at its width.
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "listing/listing.h"
#include "tools/tool.h"

namespace {

constexpr std::size_t kMostRecords = 8;
// The widths of the eleven lines of a detailed entry block.
constexpr std::size_t kBlockWidths[] = {68, 42, 85, 75, 72, 11, 60, 60, 60, 1, 1};
constexpr std::size_t kLineWidth = 78;

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

bool Plain(const std::string& line) {
    for (char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) return false;
    }
    return true;
}

void CheckDetailed(const std::string& path, std::size_t records) {
    const std::vector<std::string> lines = Lines(path);
    FUZZ_CHECK(lines.size() == 3 + 11 * records);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(Plain(lines[i]));
        if (i >= 3) FUZZ_CHECK(lines[i].size() == kBlockWidths[(i - 3) % 11]);
    }
}

void CheckPlainShort(const std::string& path, std::size_t records) {
    const std::vector<std::string> lines = Lines(path);
    FUZZ_CHECK(lines.size() == 4 + records);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(Plain(lines[i]));
        if (i >= 4) FUZZ_CHECK(lines[i].size() == kLineWidth);
    }
}

void CheckAnsiShort(const std::string& path, std::size_t records) {
    static const std::regex colour("\x1b\\[[01];3[0-7];4[0-7]m");
    std::vector<std::string> lines = Lines(path);
    // Three header lines, the entries, and the closing colour after the last line end.
    FUZZ_CHECK(lines.size() == 4 + records);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = std::regex_replace(lines[i], colour, "");
        FUZZ_CHECK(Plain(text));
        if (i >= 3 && i < 3 + records) FUZZ_CHECK(text.size() == kLineWidth);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string directory = [] {
        ::setenv("QUILLARD_NOFSYNC", "1", 1);
        fuzz::SilenceStandardOutput();
        return fuzz::ScratchDirectory() + "/";
    }();
    if (size > kMostRecords * kListingEntrySize) return 0;
    // Whole records: the last one filled with zeros.
    const std::size_t records = (size + kListingEntrySize - 1) / kListingEntrySize;
    std::string listing(reinterpret_cast<const char*>(data), size);
    listing.resize(records * kListingEntrySize, '\0');
    {
        std::ofstream out(directory + "QUILLARD.BBS", std::ios::binary | std::ios::trunc);
        out << listing;
    }
    const SearchCriteria all{};
    FUZZ_CHECK(WriteDetailedListing(directory, all, true, directory + "det.txt") == 0);
    CheckDetailed(directory + "det.txt", records);
    FUZZ_CHECK(WriteShortListing(directory, all, true, ShortListingMode::Short, directory + "s") ==
               0);
    CheckPlainShort(directory + "s.ASC", records);
    CheckAnsiShort(directory + "s.ANS", records);
    FUZZ_CHECK(
        WriteShortListing(directory, all, true, ShortListingMode::Posters, directory + "p") == 0);
    CheckPlainShort(directory + "p.ASC", records);
    return 0;
}
