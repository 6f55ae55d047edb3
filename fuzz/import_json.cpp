// IMPORT JSON's reader on any bytes. A file is either refused with a position inside it, or read
// into at most 32767 entries, each with a poster; and what it read, written out again as JSON
// writes texts, reads back as the same records.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "listing/records.h"
#include "tools/import.h"
#include "tools/web_listing.h"

namespace {

// Builds one JSON array from the decoded records, so that what the reader accepted can be fed to
// it a second time; no records give "[]".
std::string AsJson(const std::vector<ListingRecord>& records) {
    std::string out = "[";
    for (const ListingRecord& record : records) {
        ListingEntry e = DecodeEntry(record);
        // Only the opening bracket is there before the first entry, so a longer text means an
        // entry to part from.
        if (out.size() > 1) out += ",\n";
        const std::pair<std::string_view, const std::string*> texts[] = {
            {"name", &e.name},   {"sysop", &e.sysop},       {"location", &e.location},
            {"phone", &e.phone}, {"software", &e.software}, {"baud", &e.baudRates},
            {"hours", &e.hours}, {"networks", &e.networks}, {"poster", &e.poster}};
        // The number is 1 for each entry, so the final comparison holds only if the number given
        // in the JSON leaves the record unchanged.
        out += "{\"number\":1";
        for (const auto& [key, text] : texts) {
            out += ",\"" + std::string(key) + "\":";
            AppendJsonString(out, *text);
        }
        out += ",\"comments\":[";
        for (std::size_t i = 0; i < e.comments.size(); ++i) {
            if (i > 0) out += ',';
            AppendJsonString(out, e.comments[i]);
        }
        out += "]}";
    }
    return out + "]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonListing listing = ReadJsonListing(text, "FUZZ POSTER");
    if (listing.fault) {
        // A refusal is whole: entries read before the fault must not be handed on.
        FUZZ_CHECK(listing.records.empty());
        FUZZ_CHECK(!listing.fault->what.empty());
        std::size_t lines = 1;
        for (char c : text) lines += c == '\n';
        FUZZ_CHECK(listing.fault->line >= 1 &&
                   static_cast<std::size_t>(listing.fault->line) <= lines);
        // One past the size is allowed, for a fault found at the end of the text: an empty input
        // can only report column 1.
        FUZZ_CHECK(listing.fault->column >= 1 &&
                   static_cast<std::size_t>(listing.fault->column) <= size + 1);
        return 0;
    }
    FUZZ_CHECK(listing.records.size() <= static_cast<std::size_t>(kMaxEntries));
    for (const ListingRecord& record : listing.records) {
        ListingEntry entry = DecodeEntry(record);
        // Fails for an empty poster as well as for one of spaces only.
        FUZZ_CHECK(entry.poster.find_first_not_of(' ') != std::string::npos);
        FUZZ_CHECK(entry.phone.find(' ') == std::string::npos);
    }
    // A different default poster, so that a poster lost on the way out or back shows up as a
    // changed record.
    JsonListing again = ReadJsonListing(AsJson(listing.records), "OTHER");
    FUZZ_CHECK(!again.fault);
    FUZZ_CHECK(again.records == listing.records);
    return 0;
}
