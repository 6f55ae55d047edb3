// The conversion that both converters run: an old listing of fixed-size records into the current
// ListingEntry format, in the same order, numbered by position.
#pragma once

#include <cstddef>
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

enum class UpgradeResult { Converted, EmptyOldListing, AlreadyCurrent };

// Whether the file is a listing of the current format: whole 452-byte records numbered 1 to n.
bool IsCurrentListing(const std::string& path);

// Converts directory + "quillard.bbs" into the current format: the new listing is written to
// "quillard.tmp", the old file becomes "quillard.old" and the new one "quillard.bbs". An empty
// old listing, or one already in the current format, changes nothing. File errors are run-time
// errors.
UpgradeResult UpgradeListing(const std::string& directory, const OldListingFormat& format);

// The whole program: the screen dialogue and the conversion; the exit status: 0 converted or
// declined, 1 refused (nothing to convert).
int RunUpgrade(const UpgradeTexts& texts, const OldListingFormat& format);
