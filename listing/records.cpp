// Byte layouts of ListingEntry, SearchCriteria and ColorScheme. Responsible for reading and
// writing the records exactly as the DOS programs stored them.
#include "listing/records.h"

#include "platform/cp437.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace entry_offset;

// Ties a stored field to the member that holds its text, so encoding and decoding walk one table
// and cannot disagree. The offset is that of the length byte; the characters start one byte later.
struct TextField {
    std::size_t offset;
    std::size_t capacity;
    std::string ListingEntry::*member;
};

// Each capacity must fit the gap to the next offset: the name at 2 takes 1 + 30 bytes, so the
// sysop starts at 33. The comment lines are elements of an array, which a pointer to a string
// member cannot name, so they have their own offsets below.
constexpr TextField kTextFields[] = {
    {kName, kNameWidth, &ListingEntry::name},
    {kSysop, kSysopWidth, &ListingEntry::sysop},
    {kLocation, kLocationWidth, &ListingEntry::location},
    {kPhone, kPhoneWidth, &ListingEntry::phone},
    {kSoftware, kSoftwareWidth, &ListingEntry::software},
    {kBaudRates, kBaudWidth, &ListingEntry::baudRates},
    {kHours, kHoursWidth, &ListingEntry::hours},
    {kNetworks, kNetworksWidth, &ListingEntry::networks},
    {kPoster, kPosterWidth, &ListingEntry::poster},
};

constexpr std::size_t kCommentOffsets[3] = {kComment1, kComment2, kComment3};

} // namespace

// The field must have capacity + 1 writable bytes, and the capacity must not pass 255, since the
// length is kept in one byte.
void EncodeText(std::string_view text, std::size_t capacity, unsigned char* field) {
    std::size_t length = std::min(text.size(), capacity);
    field[0] = static_cast<unsigned char>(length);
    // An empty view may have no data at all, which memcpy must not be given.
    if (length > 0) std::memcpy(field + 1, text.data(), length);
    // Clearing the tail keeps old bytes out of the record and makes equal texts encode to equal
    // bytes: 5 characters in a field of 13 leave 8 zeros.
    std::memset(field + 1 + length, 0, capacity - length);
}

std::string DecodeText(const unsigned char* field, std::size_t capacity) {
    return std::string(TextView(field, capacity));
}

// Fills all 452 bytes, from the number at 0 to the poster's last byte at 451, so the buffer may
// hold anything beforehand.
void EncodeEntry(const ListingEntry& entry, std::span<unsigned char, kListingEntrySize> out) {
    SetRecordNumber(out, entry.number);
    for (const TextField& f : kTextFields) {
        EncodeText(entry.*f.member, f.capacity, out.data() + f.offset);
    }
    for (int i = 0; i < 3; ++i) {
        EncodeText(entry.comments[i], kCommentWidth, out.data() + kCommentOffsets[i]);
    }
}

ListingRecord EncodeEntry(const ListingEntry& entry) {
    ListingRecord record{};
    EncodeEntry(entry, record);
    return record;
}

ListingEntry DecodeEntry(std::span<const unsigned char, kListingEntrySize> record) {
    ListingEntry entry;
    DecodeEntry(record, entry);
    return entry;
}

void DecodeEntry(std::span<const unsigned char, kListingEntrySize> record, ListingEntry& entry) {
    entry.number = RecordNumber(record);
    // assign() keeps the string's storage, so a reused entry allocates nothing.
    for (const TextField& f : kTextFields) {
        (entry.*f.member).assign(TextView(record.data() + f.offset, f.capacity));
    }
    for (int i = 0; i < 3; ++i) {
        entry.comments[i].assign(TextView(record.data() + kCommentOffsets[i], kCommentWidth));
    }
}

std::array<std::size_t, kEntryTexts> EntryTextCapacities(std::size_t phoneCapacity) {
    return {kNameWidth,     kSysopWidth,   kLocationWidth, phoneCapacity,
            kSoftwareWidth, kBaudWidth,    kHoursWidth,    kNetworksWidth,
            kCommentWidth,  kCommentWidth, kCommentWidth,  kPosterWidth};
}

// Clamping the length keeps a damaged length byte from carrying the masking into the next field.
void MaskControlBytes(std::span<unsigned char, kListingEntrySize> record) {
    std::size_t at = entry_offset::kName;
    for (std::size_t capacity : EntryTextCapacities()) {
        const std::size_t length = std::min<std::size_t>(record[at], capacity);
        for (std::size_t i = at + 1; i <= at + length; ++i) {
            if (cp437::IsControl(record[i])) record[i] = '?';
        }
        // Steps by the capacity, not the text's length, because fields have a fixed size.
        at += capacity + 1;
    }
}

// Reads length bytes only. With the texts starting at 2, a phone length of 200 is reported as text
// 3, offset 95, length 200, capacity 13.
std::vector<OverlongText> OverlongTexts(const unsigned char* record, std::size_t firstText,
                                        const std::array<std::size_t, kEntryTexts>& capacities) {
    std::vector<OverlongText> found;
    std::size_t at = firstText;
    for (std::size_t text = 0; text < kEntryTexts; ++text) {
        if (record[at] > capacities[text]) {
            found.push_back({text, at, record[at], capacities[text]});
        }
        at += capacities[text] + 1;
    }
    return found;
}

CriteriaRecord EncodeCriteria(const SearchCriteria& criteria) {
    CriteriaRecord record{};
    for (std::size_t i = 0; i < 8; ++i) {
        record[i] = criteria.switches[i] ? 1 : 0;
        // The keywords follow the 8 switch bytes in slots of 1 + 20 bytes; the last starts at 155
        // and ends the record at 176.
        EncodeText(criteria.keywords[i], kKeywordWidth, record.data() + 8 + 21 * i);
    }
    return record;
}

SearchCriteria DecodeCriteria(std::span<const unsigned char, kSearchCriteriaSize> record) {
    SearchCriteria criteria;
    for (std::size_t i = 0; i < 8; ++i) {
        criteria.switches[i] = record[i] != 0;
        criteria.keywords[i] = DecodeText(record.data() + 8 + 21 * i, kKeywordWidth);
    }
    return criteria;
}

// 31 gives foreground 15 on background 1. Nothing is masked, so 128 to 255 give backgrounds 8 to
// 15.
ColorPair SplitAttribute(int value) {
    return {value % 16, value / 16};
}
