// The eleven-line block of one entry in the detailed text listings of the door and the tool.
#include <algorithm>
#include <cstring>

#include "listing/listing.h"

namespace {

// The block is put together in one fixed buffer and handed over whole: a listing writes it for
// every entry, and string appends cost more here than writing the file.
struct Block {
    // Eleven lines of at most 85 characters and their line ends.
    char bytes[11 * 87];
    std::size_t used = 0;

    // Literals and widths are known here, so the compiler writes them inline.
    template <std::size_t N>
    void Put(const char (&text)[N]) {
        std::memcpy(bytes + used, text, N - 1);
        used += N - 1;
    }
    // The text filled with blanks, or cut, to `Width`.
    template <std::size_t Width>
    void Fit(std::string_view text) {
        std::memset(bytes + used, ' ', Width);
        std::memcpy(bytes + used, text.data(), std::min(text.size(), Width));
        used += Width;
    }
};

// The texts of the block, from an entry or straight from a stored record.
struct BlockTexts {
    std::string_view name, phone, location, sysop, software, baudRates, hours, networks;
    std::string_view comments[3];
};

void WriteBlock(dos::TextWriter& out, const BlockTexts& texts) {
    Block block;
    block.Put("BBS Name  : ");
    block.Fit<30>(texts.name);
    block.Put(" Number    : ");
    block.Fit<13>(texts.phone);
    block.Put("\r\nLocation  : ");
    block.Fit<30>(texts.location);
    block.Put("\r\nSysop     : ");
    block.Fit<30>(texts.sysop);
    block.Put(" Software  : ");
    block.Fit<30>(texts.software);
    block.Put("\r\nBaudrates : ");
    block.Fit<30>(texts.baudRates);
    block.Put(" Hours     : ");
    block.Fit<20>(texts.hours);
    block.Put("\r\nNetworks  : ");
    block.Fit<60>(texts.networks);
    block.Put("\r\nComments  :\r\n");
    for (std::string_view comment : texts.comments) {
        block.Fit<60>(comment);
        block.Put("\r\n");
    }
    block.Put(";\r\n;\r\n");
    out.Write(std::string_view(block.bytes, block.used));
}

} // namespace

void WriteDetailedEntryBlock(dos::TextWriter& out, const ListingEntry& entry) {
    WriteBlock(out, {entry.name,
                     entry.phone,
                     entry.location,
                     entry.sysop,
                     entry.software,
                     entry.baudRates,
                     entry.hours,
                     entry.networks,
                     {entry.comments[0], entry.comments[1], entry.comments[2]}});
}

void WriteDetailedEntryBlock(dos::TextWriter& out,
                             std::span<const unsigned char, kListingEntrySize> record) {
    using namespace entry_offset;
    auto text = [&](std::size_t offset, std::size_t capacity) {
        return TextView(record.data() + offset, capacity);
    };
    WriteBlock(out, {text(kName, kNameWidth),
                     text(kPhone, kPhoneWidth),
                     text(kLocation, kLocationWidth),
                     text(kSysop, kSysopWidth),
                     text(kSoftware, kSoftwareWidth),
                     text(kBaudRates, kBaudWidth),
                     text(kHours, kHoursWidth),
                     text(kNetworks, kNetworksWidth),
                     {text(kComment1, kCommentWidth), text(kComment2, kCommentWidth),
                      text(kComment3, kCommentWidth)}});
}
