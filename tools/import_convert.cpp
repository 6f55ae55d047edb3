// The conversion of a text listing into entries through a template. An entry is a fixed number
// of lines; ";" lines between entries are skipped, and an entry cut short by the end of the file
// still counts, its missing lines empty.
#include <algorithm>

#include "listing/listing.h"
#include "platform/console.h"
#include "tools/import.h"
#include "tools/tool_screen.h"

namespace {

// Text listings are read up to this many characters a line.
constexpr std::size_t kTextLineLength = 80;

constexpr std::size_t kFieldWidths[kTemplateFields] = {
    kNameWidth,  kSysopWidth,    kLocationWidth, kPhoneWidth,   kSoftwareWidth, kBaudWidth,
    kHoursWidth, kNetworksWidth, kCommentWidth,  kCommentWidth, kCommentWidth,
};

std::string& FieldOf(ListingEntry& entry, std::size_t field) {
    switch (field) {
    case 0: return entry.name;
    case 1: return entry.sysop;
    case 2: return entry.location;
    case 3: return entry.phone;
    case 4: return entry.software;
    case 5: return entry.baudRates;
    case 6: return entry.hours;
    case 7: return entry.networks;
    default: return entry.comments[field - 8];
    }
}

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

// EntryFromLines into `entry`, reusing its texts' storage.
void FillEntryFromLines(const std::array<std::string, kMaxEntryLines>& lines,
                        const ImportTemplate& importTemplate, std::string_view posterName,
                        ListingEntry& entry) {
    entry.number = 0;
    entry.poster.assign(posterName.substr(0, std::min(posterName.size(), kPosterWidth)));
    for (std::size_t field = 0; field < kTemplateFields; ++field) {
        FieldOf(entry, field)
            .assign(TakeField(lines, importTemplate.fields[field], kFieldWidths[field]));
    }
    // Cut to the field first, then the blanks go: a long number loses its end, not its blanks.
    std::erase(entry.phone, ' ');
}

// Reads the entries of a text listing, handing each to `take` and showing its line.
template <typename Take>
void ReadTextListing(dos::TextReader& text, const ImportTemplate& importTemplate,
                     std::string_view posterName, Take take) {
    console::SetForeground(11);
    console::WriteLine("> Creating a Temporary File from the Textfile- Please Wait..");
    console::SetForeground(15);
    console::Window(1, 8, 80, 25);

    const int height = std::clamp(importTemplate.entryHeight, 1, kMaxEntryLines);
    // Reused from entry to entry, with their storage.
    std::array<std::string, kMaxEntryLines> lines;
    ListingEntry entry;
    std::size_t count = 0;
    std::string shown;
    for (;;) {
        bool haveFirstLine = false;
        while (text.ReadLine(lines[0], kTextLineLength)) {
            if (!IsCommentLine(lines[0])) {
                haveFirstLine = true;
                break;
            }
        }
        // Only comment lines were left (or nothing at all): no entry is made of them.
        if (!haveFirstLine) break;
        for (int n = 1; n < height; ++n) {
            if (!text.ReadLine(lines[n], kTextLineLength)) lines[n].clear();
        }
        FillEntryFromLines(lines, importTemplate, posterName, entry);
        take(entry);
        shown = "++ Processing #" + std::to_string(++count) + ": ";
        AppendPadRight(shown, entry.name, 30);
        console::WriteLine(shown);
    }
}

} // namespace

ListingEntry EntryFromLines(const std::array<std::string, kMaxEntryLines>& lines,
                            const ImportTemplate& importTemplate, std::string_view posterName) {
    ListingEntry entry;
    FillEntryFromLines(lines, importTemplate, posterName, entry);
    return entry;
}

std::vector<ListingEntry> ConvertTextListing(dos::TextReader& text,
                                             const ImportTemplate& importTemplate,
                                             std::string_view posterName) {
    std::vector<ListingEntry> entries;
    ReadTextListing(text, importTemplate, posterName,
                    [&](const ListingEntry& entry) { entries.push_back(entry); });
    return entries;
}

void ConvertTextListing(dos::TextReader& text, const ImportTemplate& importTemplate,
                        std::string_view posterName, std::vector<ListingRecord>& records) {
    records.clear();
    // Room for a full listing up front: pages not written to take no memory, and the records
    // are not copied to ever larger blocks as they come.
    records.reserve(static_cast<std::size_t>(kMaxEntries) + 1);
    ReadTextListing(text, importTemplate, posterName,
                    [&](const ListingEntry& entry) { records.push_back(EncodeEntry(entry)); });
}
