// The selection, the safe replacement and the escaping that the HTML and JSON commands share.
// The page is counted before it is written when its heading needs the number: the listing stays
// open, so both passes read the same listing even if a node replaces it in between.
#include "tools/web_listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "listing/listing.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

// Output goes to the file in pieces of about this size.
constexpr std::size_t kChunk = 64 * 1024;

long CountSelected(dos::RecordFile& listing, const SearchCriteria& criteria, bool listAll) {
    if (listAll) return static_cast<long>(listing.Count());
    int active = ActiveSwitchCount(criteria);
    ListingRecord record;
    long count = 0;
    while (!listing.Eof()) {
        listing.Read(record.data());
        if (RecordMatchesCriteria(record, criteria, active, UpperAsciiChar)) ++count;
    }
    listing.Seek(0);
    return count;
}

} // namespace

int WriteWebListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                    const std::string& outputName, const WebForm& form) {
    ShowToolHeader();
    ShowCommandTitle(form.title);
    if (outputName.empty()) {
        ShowFailure("No file name given: the " + std::string(form.madeText) +
                    " needs one (see QUILLKIT without parameters)!");
        return kToolRefused;
    }
    auto listing = OpenListingToRead(dataDirectory);
    if (!listing) return kToolFileNotFound;
    long entries = form.countFirst ? CountSelected(*listing, criteria, listAll) : 0;

    // A file is replaced whole; standard output (a pipe) is written as it comes.
    std::optional<dos::TextReplacement> file;
    std::optional<dos::TextWriter> standardOutput;
    if (outputName == kStandardOutputName) {
        standardOutput.emplace(dos::TextWriter::StandardOutput());
    } else {
        file.emplace(outputName);
    }
    dos::TextWriter& writer = file ? file->Writer() : *standardOutput;
    std::string out;
    out.reserve(kChunk + 4096);
    form.begin(out, entries);
    int active = ActiveSwitchCount(criteria);
    ListingRecord record;
    long written = 0;
    while (!listing->Eof()) {
        listing->Read(record.data());
        if (!listAll && !RecordMatchesCriteria(record, criteria, active, UpperAsciiChar)) continue;
        form.entry(out, record, written);
        ++written;
        if (out.size() >= kChunk) {
            writer.Write(out);
            out.clear();
        }
    }
    listing->Close();
    form.end(out);
    writer.Write(out);
    if (file) {
        file->Commit();
    } else {
        writer.Close();
    }
    console::WriteLine("** The " + std::string(form.madeText) + " " + outputName +
                       " has been created with " + std::to_string(written) +
                       (written == 1 ? " entry!" : " entries!"));
    console::WriteLine();
    return kToolDone;
}

std::string_view WebText(const ListingRecord& record, std::size_t offset, std::size_t capacity) {
    std::string_view text = TextView(record.data() + offset, capacity);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

namespace {

// Which bytes a format does not write as they are: those above 127 (UTF-8 takes more), the
// controls it cannot hold, and its own marks. Texts are tested eight bytes at a time, since
// nearly all of them are plain ASCII, and a word with a special byte byte by byte.
struct SpecialBytes {
    bool del; // 127 is special
    std::string_view marks;
    std::array<bool, 256> byte{};

    constexpr SpecialBytes(bool withDel, std::string_view withMarks)
        : del(withDel), marks(withMarks) {
        for (int c = 0; c < 256; ++c) byte[c] = c >= 128 || c < 32 || (del && c == 127);
        for (char m : marks) byte[static_cast<unsigned char>(m)] = true;
    }
    bool Word(std::uint64_t x) const {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        // A byte below n shows in (x - n) & ~x; a byte equal to m as a zero byte of x ^ m.
        auto below = [&](std::uint64_t n) { return (x - kOnes * n) & ~x & kHigh; };
        auto equal = [&](unsigned char m) {
            std::uint64_t y = x ^ (kOnes * m);
            return (y - kOnes) & ~y & kHigh;
        };
        std::uint64_t any = (x & kHigh) | below(32);
        if (del) any |= equal(127);
        for (char m : marks) any |= equal(static_cast<unsigned char>(m));
        return any != 0;
    }
};
constexpr SpecialBytes kHtmlSpecial{true, "&<>\"'"};
constexpr SpecialBytes kJsonSpecial{false, "\"\\"};

// Appends `text` with every special byte handed to `escape` and the runs between them whole.
template <typename Escape>
void AppendEscaped(std::string& out, std::string_view text, const SpecialBytes& special,
                   Escape escape) {
    std::size_t plain = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (at + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            if (!special.Word(word)) {
                at += 8;
                continue;
            }
        }
        for (std::size_t end = std::min(text.size(), at + 8); at < end; ++at) {
            auto c = static_cast<unsigned char>(text[at]);
            if (!special.byte[c]) continue;
            out.append(text, plain, at - plain);
            escape(c);
            plain = at + 1;
        }
    }
    out.append(text, plain, text.size() - plain);
}

} // namespace

void AppendHtmlText(std::string& out, std::string_view text) {
    AppendEscaped(out, text, kHtmlSpecial, [&](unsigned char c) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            if (c >= 128) cp437::AppendUtf8(out, c);
        }
    });
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    AppendEscaped(out, text, kJsonSpecial, [&](unsigned char c) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 128) {
                cp437::AppendUtf8(out, c);
            } else {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    });
    out += '"';
}
