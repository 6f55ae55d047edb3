// IMPORT's readers: a template file and a text listing read through it, the converted entries
// sorted by name and merged into a listing, and the same bytes as a listing-format source. Fields
// stay within their widths, and the listing the merge leaves keeps its rules: numbered 1 to n, in
// name-key order, no key twice.
#include "tools/import.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_support.h"
#include "listing/listing.h"

namespace {

constexpr std::size_t kWidths[] = {kNameWidth,     kSysopWidth,   kLocationWidth, kPhoneWidth,
                                   kSoftwareWidth, kBaudWidth,    kHoursWidth,    kNetworksWidth,
                                   kCommentWidth,  kCommentWidth, kCommentWidth};

void CheckEntry(const ListingEntry& e) {
    const std::string* texts[] = {&e.name,        &e.sysop,       &e.location,   &e.phone,
                                  &e.software,    &e.baudRates,   &e.hours,      &e.networks,
                                  &e.comments[0], &e.comments[1], &e.comments[2]};
    for (std::size_t i = 0; i < kTemplateFields; ++i) FUZZ_CHECK(texts[i]->size() <= kWidths[i]);
    FUZZ_CHECK(e.phone.find(' ') == std::string::npos);
    FUZZ_CHECK(e.poster == "Fuzz Poster");
}

void CheckListing(const std::string& path) {
    auto file = dos::RecordFile::TryOpenRead(path, kListingEntrySize);
    if (!file) return;
    std::string last;
    int number = 0;
    while (!file->Eof()) {
        ListingEntry entry = ReadEntry(*file);
        FUZZ_CHECK(entry.number == ++number);
        std::string key = NameKey(entry.name);
        FUZZ_CHECK(number == 1 || last < key);
        last = key;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile templateFile;
    static fuzz::MemoryFile textFile;
    static const std::string directory = [] {
        ::setenv("QUILLARD_NOFSYNC", "1", 1);
        fuzz::SilenceStandardOutput();
        return fuzz::ScratchDirectory() + "/";
    }();
    if (size > 32 * 1024) return 0;
    fuzz::FuzzInput input(data, size);
    const std::string templateText = input.TakeString(4096);
    templateFile.Set(reinterpret_cast<const std::uint8_t*>(templateText.data()),
                     templateText.size());
    const std::vector<std::uint8_t> text = input.TakeRest();
    textFile.Set(text.data(), text.size());

    ImportTemplate importTemplate;
    FUZZ_CHECK(ReadImportTemplate(templateFile.Path(), importTemplate));
    FUZZ_CHECK(importTemplate.entryHeight >= 0 && importTemplate.entryHeight <= kMaxEntryLines);

    // As the tool imports: converted into stored records, sorted and merged from memory; the
    // decoded entries of the same text must agree with the records.
    // A text in UTF-8 is read by characters, as the tool decides.
    const TextListingReading reading{.utf8 = TextListingIsUtf8(textFile.Path())};
    dos::TextReader reader = dos::TextReader::Open(textFile.Path());
    std::vector<ListingEntry> entries =
        ConvertTextListing(reader, importTemplate, "Fuzz Poster", reading);
    reader.Close();
    for (const ListingEntry& entry : entries) CheckEntry(entry);
    if (entries.size() > 300) return 0;
    dos::TextReader again = dos::TextReader::Open(textFile.Path());
    std::vector<ListingRecord> records;
    ConvertTextListing(again, importTemplate, "Fuzz Poster", records, reading);
    again.Close();
    FUZZ_CHECK(records.size() == entries.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        FUZZ_CHECK(DecodeEntry(records[i]) == entries[i]);

    SortByName(records);
    for (std::size_t i = 1; i < records.size(); ++i) {
        FUZZ_CHECK(NameKey(DecodeEntry(records[i - 1]).name) <=
                   NameKey(DecodeEntry(records[i]).name));
    }

    // Merged into an empty listing and then into the listing that made.
    const std::string listing = directory + "QUILLARD.BBS";
    dos::DeleteIfExists(listing);
    MergeSource source;
    source.records = records;
    MergeIntoListing(directory, source);
    CheckListing(listing);
    MergeIntoListing(directory, source);
    CheckListing(listing);
    // The same bytes as a listing-format source of a listing-mode import, in any order.
    MergeIntoListing(directory, MergeSource{textFile.Path(), {}});
    CheckListing(listing);
    return 0;
}
