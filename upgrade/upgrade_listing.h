// The conversion that both converters run: an old listing of fixed-size records into the current
// ListingEntry format, in the same order, numbered by position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/records.h"

// The old record layouts differ only in the phone number's capacity, which shifts every field
// behind it.
struct OldListingFormat {
    std::size_t recordSize;
    std::size_t phoneCapacity;
};

inline constexpr OldListingFormat kListingV2{450, 13};
inline constexpr OldListingFormat kListingV1{449, 12};

// Decodes one old record.
ListingEntry DecodeOldEntry(const unsigned char* record, const OldListingFormat& format);

// The texts that tell the two converters apart.
struct UpgradeTexts {
    std::string_view title;
    std::string_view question;
};

enum class UpgradeResult {
    Converted,
    EmptyOldListing,
    AlreadyCurrent,
    TooManyEntries, // more old records than entry numbers go (kMaxEntries)
    Locked,         // another program held the listing's lock too long
};

// What a conversion found wrong with the old file, which it converts all the same: the old
// file stays as quillard.old, byte for byte.
struct UpgradeDamage {
    std::uint64_t records = 0;        // whole old records
    std::uint64_t damagedRecords = 0; // with a length byte beyond its field, read clamped
    std::uint64_t partialBytes = 0;   // of a partial record at the end, left out
};

// Whether the file is a listing of the current format: whole 452-byte records numbered 1 to n
// (as 16-bit numbers, so a listing numbered past 32767 by an earlier converter is one too).
bool IsCurrentListing(const std::string& path);

// Converts directory + "quillard.bbs" into the current format under the listing's lock: the old
// file gets the second name "quillard.old" first (never overwritten), the new listing is written
// to "quillard.tmp" and renamed over "quillard.bbs" in one step, so the listing is at every
// moment the old one or the new one. An empty old listing, one already in the current format,
// one of more records than a listing holds, or the lock not had in time change nothing. File
// errors are run-time errors and leave the old listing and no temporary file.
UpgradeResult UpgradeListing(const std::string& directory, const OldListingFormat& format,
                             UpgradeDamage* damage = nullptr);

// The whole program: the screen dialogue and the conversion; the exit status: 0 converted or
// declined, 1 refused (nothing to convert).
int RunUpgrade(const UpgradeTexts& texts, const OldListingFormat& format);
