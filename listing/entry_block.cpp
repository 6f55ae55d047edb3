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

    void Put(std::string_view text) {
        std::memcpy(bytes + used, text.data(), text.size());
        used += text.size();
    }
    // The text filled with blanks, or cut, to `width`.
    void Fit(std::string_view text, std::size_t width) {
        std::size_t length = std::min(text.size(), width);
        std::memcpy(bytes + used, text.data(), length);
        std::memset(bytes + used + length, ' ', width - length);
        used += width;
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
    block.Fit(texts.name, 30);
    block.Put(" Number    : ");
    block.Fit(texts.phone, 13);
    block.Put("\r\nLocation  : ");
    block.Fit(texts.location, 30);
    block.Put("\r\nSysop     : ");
    block.Fit(texts.sysop, 30);
    block.Put(" Software  : ");
    block.Fit(texts.software, 30);
    block.Put("\r\nBaudrates : ");
    block.Fit(texts.baudRates, 30);
    block.Put(" Hours     : ");
    block.Fit(texts.hours, 20);
    block.Put("\r\nNetworks  : ");
    block.Fit(texts.networks, 60);
    block.Put("\r\nComments  :\r\n");
    for (std::string_view comment : texts.comments) {
        block.Fit(comment, 60);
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
