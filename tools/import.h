// The steps of IMPORT: reading a template, converting a text listing through it, sorting the
// converted entries by name, and merging entries into the listing followed by the renumbering.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/records.h"
#include "platform/files.h"

// Where one field stands in an entry of a text listing: its line (from 1), start column (from 1)
// and length (0: the field stays empty).
struct FieldPlace {
    std::uint8_t line = 1;
    std::uint8_t column = 1;
    std::uint8_t length = 0;
    bool operator==(const FieldPlace&) const = default;
};

// The eleven fields in the order name, sysop, location, phone number, software, baud rates,
// hours, networks, comment lines 1 to 3.
inline constexpr std::size_t kTemplateFields = 11;
// An entry of a text listing spans at most this many lines.
inline constexpr int kMaxEntryLines = 11;

struct ImportTemplate {
    std::array<FieldPlace, kTemplateFields> fields{};
    int entryHeight = 0; // the largest line number the template gives
};

// A number of a template line: the two characters after a marker, blanks before it skipped, an
// optional sign; anything but a whole number gives 0.
int ReadTemplateNumber(std::string_view text);
// Applies one template line to the template.
void ApplyTemplateLine(std::string_view line, ImportTemplate& importTemplate);
// Reads the template file (named as typed); false, after its message, when it cannot be opened.
bool ReadImportTemplate(const std::string& fileName, ImportTemplate& importTemplate);

// The entry that the template reads from the lines of one entry of a text listing.
ListingEntry EntryFromLines(const std::array<std::string, kMaxEntryLines>& lines,
                            const ImportTemplate& importTemplate, std::string_view posterName);
// How a text listing is read.
struct TextListingReading {
    // Its lines are UTF-8: read by characters, converted to code page 437 (see
    // TextListingIsUtf8), so the template's columns count letters, not bytes.
    bool utf8 = false;
    bool showEntries = true; // a "++ Processing" line per entry
};
// Whether the text listing is well-formed UTF-8 holding a character beyond ASCII, as today's
// editors write; a code page 437 listing is read byte for byte as always.
bool TextListingIsUtf8(const std::string& fileName);

// Converts a whole text listing, showing a line per entry.
std::vector<ListingEntry> ConvertTextListing(dos::TextReader& text,
                                             const ImportTemplate& importTemplate,
                                             std::string_view posterName,
                                             TextListingReading reading = {});
// The same into stored records, as the import keeps them: as many bytes as the listing file
// they make, where decoded entries would take about twice as many.
void ConvertTextListing(dos::TextReader& text, const ImportTemplate& importTemplate,
                        std::string_view posterName, std::vector<ListingRecord>& records,
                        TextListingReading reading = {});

// The mark of a comparison and of an exchange of the sort.
inline constexpr char kCompareMark = '\xC5';
inline constexpr char kExchangeMark = 'X';
// The Shell sort by the name upper-cased (a-z): gaps n/2, n/4, ... 1, never exchanging equal
// names, so which of several equal names comes first is fixed by that sequence. `mark` hears of
// every comparison and exchange.
void SortByName(std::vector<ListingEntry>& entries, const std::function<void(char)>& mark = {});
// The same sort of stored records, by their names.
void SortByName(std::vector<ListingRecord>& records, const std::function<void(char)>& mark = {});

// Where a JSON listing is faulty: its line and column (from 1; columns count characters) and
// what is wrong there.
struct JsonFault {
    int line = 0;
    int column = 0;
    std::string what;
    bool operator==(const JsonFault&) const = default;
};
// The entries of a JSON listing, an array of objects with the keys JSON writes ("name" needed,
// the other texts, "comments" and "number" optional, other keys passed over), as stored records
// in the file's order: texts from UTF-8 to code page 437 (a character it lacks as "?"), the
// Number without blanks, each cut to its field; an entry without a poster gets `posterName`.
// A fault gives no records at all.
struct JsonListing {
    std::vector<ListingRecord> records;
    std::optional<JsonFault> fault;
};
JsonListing ReadJsonListing(std::string_view text, std::string_view posterName);

// The entries to merge: a listing-format file named as typed, or converted entries in memory.
struct MergeSource {
    std::string path;
    std::optional<std::vector<ListingEntry>> entries;
    // Converted entries as stored records, the import's own form of them.
    std::optional<std::vector<ListingRecord>> records = {};
    bool quiet = false; // /Q: no " saved to file!" line per entry
};

// Merges the source into the listing by name key, then renumbers, all under one lock and as one
// replacement of the listing. Refuses, changing nothing, when the result would pass 32767. The
// run's exit status: a source not found, a refusal or the lock not had in time are failures.
int MergeIntoListing(const std::string& dataDirectory, const MergeSource& source);
