// The conversion of a text listing into entries through a template. An entry is a fixed number
// of lines; ";" lines between entries are skipped, and an entry cut short by the end of the file
// still counts, its missing lines empty.
#include <algorithm>

#include "listing/listing.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "tools/import.h"
#include "tools/tool_screen.h"

namespace {

// Text listings are read up to this many characters a line.
constexpr std::size_t kTextLineLength = 80;
// A UTF-8 character takes up to four bytes.
constexpr std::size_t kUtf8LineBytes = kTextLineLength * 4;
// The byte order mark some editors put before a UTF-8 text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The next line of a text listing in code page 437, cut at kTextLineLength characters.
bool ReadListingLine(dos::TextReader& text, bool utf8, std::string& line) {
    if (!utf8) return text.ReadLine(line, kTextLineLength);
    if (!text.ReadLine(line, kUtf8LineBytes)) return false;
    if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    line = cp437::FromUtf8(line);
    if (line.size() > kTextLineLength) line.resize(kTextLineLength);
    return true;
}

// Where each of the eleven template fields is stored in a record, and its width.
struct StoredField {
    std::size_t offset, width;
};
constexpr StoredField kFields[kTemplateFields] = {
    {entry_offset::kName, kNameWidth},         {entry_offset::kSysop, kSysopWidth},
    {entry_offset::kLocation, kLocationWidth}, {entry_offset::kPhone, kPhoneWidth},
    {entry_offset::kSoftware, kSoftwareWidth}, {entry_offset::kBaudRates, kBaudWidth},
    {entry_offset::kHours, kHoursWidth},       {entry_offset::kNetworks, kNetworksWidth},
    {entry_offset::kComment1, kCommentWidth},  {entry_offset::kComment2, kCommentWidth},
    {entry_offset::kComment3, kCommentWidth},
};
constexpr std::size_t kPhoneField = 3;

std::string_view TakeField(const std::array<std::string, kMaxEntryLines>& lines, FieldPlace place,
                           std::size_t width) {
    if (place.line < 1 || place.line > kMaxEntryLines || place.length == 0) return {};
    std::string_view line = lines[place.line - 1];
    std::size_t column = std::max<std::size_t>(place.column, 1);
    if (column > line.size()) return {};
    return line.substr(column - 1, std::min<std::size_t>(place.length, width));
}

bool IsCommentLine(const std::string& line) {
    return !line.empty() && line.front() == ';';
}

// The entry of the lines as the stored record it becomes, made straight from the lines: the
// import converts tens of thousands of entries.
void RecordFromLines(const std::array<std::string, kMaxEntryLines>& lines,
                     const ImportTemplate& importTemplate, std::string_view posterName,
                     ListingRecord& record) {
    SetRecordNumber(record, 0);
    EncodeText(posterName, kPosterWidth, record.data() + entry_offset::kPoster);
    for (std::size_t field = 0; field < kTemplateFields; ++field) {
        const StoredField& stored = kFields[field];
        std::string_view text = TakeField(lines, importTemplate.fields[field], stored.width);
        char phone[kPhoneWidth];
        if (field == kPhoneField) {
            // Cut to the field first, then the blanks go: a long number loses its end, not its
            // blanks.
            std::size_t kept = 0;
            for (char c : text) {
                if (c != ' ') phone[kept++] = c;
            }
            text = std::string_view(phone, kept);
        }
        EncodeText(text, stored.width, record.data() + stored.offset);
    }
}

// Reads the entries of a text listing, handing each to `take` and showing its line unless not
// `showEntries`.
template <typename Take>
void ReadTextListing(dos::TextReader& text, const ImportTemplate& importTemplate,
                     std::string_view posterName, TextListingReading reading, Take take) {
    console::SetForeground(11);
    console::WriteLine("> Creating a Temporary File from the Textfile- Please Wait..");
    console::SetForeground(15);
    console::Window(1, 8, 80, 25);

    const int height = std::clamp(importTemplate.entryHeight, 1, kMaxEntryLines);
    // Reused from entry to entry, with their storage.
    std::array<std::string, kMaxEntryLines> lines;
    ListingRecord record{};
    std::size_t count = 0;
    std::string shown;
    for (;;) {
        bool haveFirstLine = false;
        while (ReadListingLine(text, reading.utf8, lines[0])) {
            if (!IsCommentLine(lines[0])) {
                haveFirstLine = true;
                break;
            }
        }
        // Only comment lines were left (or nothing at all): no entry is made of them.
        if (!haveFirstLine) break;
        for (int n = 1; n < height; ++n) {
            if (!ReadListingLine(text, reading.utf8, lines[n])) lines[n].clear();
        }
        RecordFromLines(lines, importTemplate, posterName, record);
        take(record);
        if (!reading.showEntries) continue;
        // Made in the same string every time, not a new one per entry.
        shown.assign("++ Processing #");
        shown += std::to_string(++count);
        shown += ": ";
        AppendPadRight(shown, RecordName(record), 30);
        console::WriteLine(shown);
    }
}

} // namespace

bool TextListingIsUtf8(const std::string& fileName) {
    auto text = dos::TextReader::TryOpen(fileName);
    if (!text) return false;
    // Long enough that no line of a listing is cut inside a character.
    constexpr std::size_t kLookedAt = 64 * 1024;
    bool beyondAscii = false;
    std::string line;
    while (text->ReadLine(line, kLookedAt)) {
        if (cp437::IsUtf8BeyondAscii(line)) {
            beyondAscii = true;
        } else if (std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; })) {
            text->Close();
            return false; // a byte of code page 437
        }
    }
    text->Close();
    return beyondAscii;
}

ListingEntry EntryFromLines(const std::array<std::string, kMaxEntryLines>& lines,
                            const ImportTemplate& importTemplate, std::string_view posterName) {
    ListingRecord record{};
    RecordFromLines(lines, importTemplate, posterName, record);
    return DecodeEntry(record);
}

std::vector<ListingEntry> ConvertTextListing(dos::TextReader& text,
                                             const ImportTemplate& importTemplate,
                                             std::string_view posterName,
                                             TextListingReading reading) {
    std::vector<ListingEntry> entries;
    ReadTextListing(text, importTemplate, posterName, reading,
                    [&](const ListingRecord& record) { entries.push_back(DecodeEntry(record)); });
    return entries;
}

void ConvertTextListing(dos::TextReader& text, const ImportTemplate& importTemplate,
                        std::string_view posterName, std::vector<ListingRecord>& records,
                        TextListingReading reading) {
    records.clear();
    // Room for a full listing up front: pages not written to take no memory, and the records
    // are not copied to ever larger blocks as they come.
    records.reserve(static_cast<std::size_t>(kMaxEntries) + 1);
    ReadTextListing(text, importTemplate, posterName, reading,
                    [&](const ListingRecord& record) { records.push_back(record); });
}
