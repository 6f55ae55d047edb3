// The record readers: ListingEntry, SearchCriteria, ColorScheme and the old 450- and 449-byte
// layouts decoded from any bytes, and a listing-format file of those bytes read through the
// platform's RecordFile (whole records only, seeks anywhere), the listing library and the
// converters' test for a listing already in the current format.
#include <algorithm>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "listing/listing.h"
#include "listing/records.h"
#include "upgrade/upgrade_listing.h"

namespace {

constexpr std::size_t kCapacities[] = {
    kNameWidth,  kSysopWidth,    kLocationWidth, kPhoneWidth,   kSoftwareWidth, kBaudWidth,
    kHoursWidth, kNetworksWidth, kCommentWidth,  kCommentWidth, kCommentWidth,  kPosterWidth};

void CheckWidths(const ListingEntry& e) {
    const std::string* texts[] = {&e.name,        &e.sysop,       &e.location,    &e.phone,
                                  &e.software,    &e.baudRates,   &e.hours,       &e.networks,
                                  &e.comments[0], &e.comments[1], &e.comments[2], &e.poster};
    for (std::size_t i = 0; i < 12; ++i) FUZZ_CHECK(texts[i]->size() <= kCapacities[i]);
}

void DecodeRecords(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + kListingEntrySize <= size; at += kListingEntrySize) {
        std::span<const unsigned char, kListingEntrySize> record(data + at, kListingEntrySize);
        ListingEntry entry = DecodeEntry(record);
        CheckWidths(entry);
        // What is read and written again reads the same.
        FUZZ_CHECK(DecodeEntry(EncodeEntry(entry)) == entry);
    }
    if (size >= kSearchCriteriaSize) {
        SearchCriteria criteria = DecodeCriteria(
            std::span<const unsigned char, kSearchCriteriaSize>(data, kSearchCriteriaSize));
        for (const std::string& word : criteria.keywords) FUZZ_CHECK(word.size() <= kKeywordWidth);
        FUZZ_CHECK(DecodeCriteria(EncodeCriteria(criteria)) == criteria);
    }
    for (const OldListingFormat& format : {kListingV2, kListingV1}) {
        if (size >= format.recordSize) CheckWidths(DecodeOldEntry(data, format));
    }
}

void ReadAsFiles(const std::uint8_t* data, std::size_t size, fuzz::MemoryFile& file,
                 const std::string& result) {
    file.Set(data, size);
    const std::uint64_t whole = size / kListingEntrySize;
    try {
        dos::RecordFile listing = dos::RecordFile::OpenRead(file.Path(), kListingEntrySize);
        FUZZ_CHECK(listing.Count() == whole);
        std::uint64_t read = 0;
        while (!listing.Eof()) {
            CheckWidths(ReadEntry(listing));
            ++read;
        }
        FUZZ_CHECK(read == whole);
        // A trailing partial record is never read.
        bool pastEnd = false;
        try {
            ReadEntry(listing);
        } catch (const dos::RunTimeError& error) {
            pastEnd = error.Number() == dos::kReadPastEnd;
        }
        FUZZ_CHECK(pastEnd);
        // Positioned reads at the places the bytes name, as the door's number prompt does.
        for (std::size_t i = 0; i + 1 < std::min<std::size_t>(size, 16); i += 2) {
            long n = data[i] | (data[i + 1] << 8);
            dos::RecordFile at = OpenAtPosition(file.Path(), n % 64);
            if (at.Eof()) continue;
            ListingEntry entry = ReadEntry(at);
            std::uint64_t index = n % 64 > 0 ? static_cast<std::uint64_t>(n % 64 - 1) : 0;
            FUZZ_CHECK(index < whole);
            std::span<const unsigned char, kListingEntrySize> record(
                data + index * kListingEntrySize, kListingEntrySize);
            FUZZ_CHECK(entry == DecodeEntry(record));
        }
        FUZZ_CHECK(CountEntries(file.Path()) == std::to_string(static_cast<std::int16_t>(whole)));
        // The converters' test for a listing already converted: whole records numbered 1 to n,
        // as 16-bit numbers.
        bool numbered = size > 0 && size % kListingEntrySize == 0;
        for (std::uint64_t k = 0; numbered && k < whole; ++k) {
            const std::uint8_t* at = data + k * kListingEntrySize;
            numbered =
                static_cast<std::int16_t>(at[0] | at[1] << 8) == static_cast<std::int16_t>(k + 1);
        }
        FUZZ_CHECK(IsCurrentListing(file.Path()) == numbered);
    } catch (const dos::RunTimeError& error) {
        std::fprintf(stderr, "unexpected run-time error %d: %s\n", error.Number(), error.what());
        std::abort();
    }

    // The door's search result from these bytes, every entry with no search set.
    SearchCriteria none;
    FUZZ_CHECK(BuildSearchResult(file.Path(), result, none) == static_cast<long>(whole));
    SearchCriteria some;
    some.switches[static_cast<std::size_t>(size % 8)] = true;
    some.keywords[static_cast<std::size_t>(size % 8)] =
        size > 0 ? std::string(1, static_cast<char>(data[0] & 0x5F)) : "";
    FUZZ_CHECK(BuildSearchResult(file.Path(), result, some) <= static_cast<long>(whole));

    // The colour file: nine bytes or a read past the end, never more.
    try {
        std::optional<ColorScheme> scheme = ReadColorScheme(file.Path());
        FUZZ_CHECK(scheme && size >= kColorSchemeSize);
        FUZZ_CHECK(std::equal(scheme->bytes.begin(), scheme->bytes.end(), data));
    } catch (const dos::RunTimeError& error) {
        FUZZ_CHECK(error.Number() == dos::kReadPastEnd && size < kColorSchemeSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    // A file of its own: the result is made new, as the door makes it, which a memory file
    // named through /proc cannot be.
    static const std::string result = fuzz::ScratchDirectory() + "/QUILLARD.SCH";
    if (size > 64 * kListingEntrySize) return 0;
    DecodeRecords(data, size);
    ReadAsFiles(data, size, file, result);
    return 0;
}
