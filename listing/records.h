// The records that every program shares: ListingEntry (452 bytes), SearchCriteria (176) and
// ColorScheme (9), with their exact byte layouts. Texts are code page 437 byte strings.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kListingEntrySize = 452;
inline constexpr std::size_t kSearchCriteriaSize = 176;
inline constexpr std::size_t kColorSchemeSize = 9;

// Capacities of the ListingEntry texts, in characters.
inline constexpr std::size_t kNameWidth = 30;
inline constexpr std::size_t kSysopWidth = 30;
inline constexpr std::size_t kLocationWidth = 30;
inline constexpr std::size_t kPhoneWidth = 13;
inline constexpr std::size_t kSoftwareWidth = 20;
inline constexpr std::size_t kBaudWidth = 20;
inline constexpr std::size_t kHoursWidth = 20;
inline constexpr std::size_t kNetworksWidth = 60;
inline constexpr std::size_t kCommentWidth = 60;
inline constexpr std::size_t kPosterWidth = 35;
inline constexpr std::size_t kKeywordWidth = 20;

// Entry numbers are signed 16-bit, so a listing holds at most this many entries.
inline constexpr int kMaxEntries = 32767;

// One BBS of the listing. Texts longer than their field are cut when the record is encoded.
struct ListingEntry {
    std::int16_t number = 0;
    std::string name;
    std::string sysop;
    std::string location;
    std::string phone;
    std::string software;
    std::string baudRates;
    std::string hours;
    std::string networks;
    std::array<std::string, 3> comments;
    std::string poster;

    bool operator==(const ListingEntry&) const = default;
};

using ListingRecord = std::array<unsigned char, kListingEntrySize>;

// Field offsets of the ListingEntry record.
namespace entry_offset {
inline constexpr std::size_t kNumber = 0, kName = 2, kSysop = 33, kLocation = 64, kPhone = 95,
                             kSoftware = 109, kBaudRates = 130, kHours = 151, kNetworks = 172,
                             kComment1 = 233, kComment2 = 294, kComment3 = 355, kPoster = 416;
}

// The text of a field where it is stored, its length clamped to `capacity` (a damaged length
// byte must never make us read past the field).
inline std::string_view TextView(const unsigned char* field, std::size_t capacity) {
    return {reinterpret_cast<const char*>(field + 1), std::min<std::size_t>(field[0], capacity)};
}

void EncodeEntry(const ListingEntry& entry, std::span<unsigned char, kListingEntrySize> out);
ListingRecord EncodeEntry(const ListingEntry& entry);
// A length byte above the field's capacity is clamped to it.
ListingEntry DecodeEntry(std::span<const unsigned char, kListingEntrySize> record);
// The same into `entry`, reusing the storage of its texts: a loop over the whole listing then
// allocates nothing per entry.
void DecodeEntry(std::span<const unsigned char, kListingEntrySize> record, ListingEntry& entry);
// The entry number and the name of a stored record, the rest left undecoded. Loops that copy
// the whole listing copy stored records as they are: the bytes after a text's length are not
// significant, and every reader clamps a length byte to its field.
inline std::int16_t RecordNumber(std::span<const unsigned char, kListingEntrySize> record) {
    return static_cast<std::int16_t>(record[0] | (record[1] << 8));
}
inline void SetRecordNumber(std::span<unsigned char, kListingEntrySize> record,
                            std::int16_t number) {
    auto value = static_cast<std::uint16_t>(number);
    record[0] = static_cast<unsigned char>(value & 0xFF);
    record[1] = static_cast<unsigned char>(value >> 8);
}
inline std::string_view RecordName(std::span<const unsigned char, kListingEntrySize> record) {
    return TextView(record.data() + entry_offset::kName, kNameWidth);
}

// The twelve texts of a listing record in stored order (name, sysop, location, phone number,
// software, baud rates, hours, networks, comment lines 1 to 3, poster) and their capacities. The
// old formats differ from the current one only in the phone number's capacity and in having no
// entry number before the texts.
inline constexpr std::size_t kEntryTexts = 12;
std::array<std::size_t, kEntryTexts> EntryTextCapacities(std::size_t phoneCapacity = kPhoneWidth);

// The record as a bulletin shows it: every control byte (0-31, 127) of its texts made "?", as
// the door shows them, so a text listing that a BBS shows its callers carries no terminal
// controls. Lengths and every other byte stay.
void MaskControlBytes(std::span<unsigned char, kListingEntrySize> record);

// A text whose length byte claims more than its field holds: the damage a reader clamps.
struct OverlongText {
    std::size_t text;     // 0 name ... 11 poster
    std::size_t offset;   // of its length byte in the record
    std::size_t length;   // as stored
    std::size_t capacity; // of its field
};
// The texts of a stored record, laid out from `firstText` on with `capacities`, whose length
// byte is above their capacity, in stored order.
std::vector<OverlongText> OverlongTexts(const unsigned char* record, std::size_t firstText,
                                        const std::array<std::size_t, kEntryTexts>& capacities);

// Length-prefixed strings of `capacity` characters in capacity + 1 bytes.
void EncodeText(std::string_view text, std::size_t capacity, unsigned char* field);
std::string DecodeText(const unsigned char* field, std::size_t capacity);

// Which of the eight search fields a search looks at, and the keyword of each.
struct SearchCriteria {
    std::array<bool, 8> switches{};
    std::array<std::string, 8> keywords;

    bool operator==(const SearchCriteria&) const = default;
};

using CriteriaRecord = std::array<unsigned char, kSearchCriteriaSize>;

// Switches are written as 0 or 1; any non-zero byte reads as on.
CriteriaRecord EncodeCriteria(const SearchCriteria& criteria);
SearchCriteria DecodeCriteria(std::span<const unsigned char, kSearchCriteriaSize> record);

// The door's nine colours, one PC text attribute each, in file byte order.
struct ColorScheme {
    std::array<std::uint8_t, kColorSchemeSize> bytes{};

    bool operator==(const ColorScheme&) const = default;
};

// Byte positions of the colour roles.
enum ColorRole : std::size_t {
    kEntryNumberColor = 0,
    kBbsNameColor = 1,
    kPhoneNumberColor = 2,
    kLocationColor = 3,
    kRegularTextColor = 4,
    kHighlightedTextColor = 5,
    kPromptedFieldColor = 6,
    kErrorMessageColor = 7,
    kTitleColor = 8,
};

// The door's built-in colours, used when QUILLARD.CLR cannot be opened.
inline constexpr ColorScheme kDoorDefaultColors{{31, 15, 13, 14, 2, 79, 31, 94, 14}};

struct ColorPair {
    int foreground = 0;
    int background = 0;
    bool operator==(const ColorPair&) const = default;
};

// Foreground = value mod 16, background = value div 16.
ColorPair SplitAttribute(int value);
