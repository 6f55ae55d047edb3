#include <gtest/gtest.h>

#include "listing/listing.h"
#include "tests/support/run_time_error.h"
#include "tests/support/scratch_dir.h"
#include "upgrade/upgrade_listing.h"

namespace {

// An old record with every field filled from `seed`, laid out field after field.
std::string OldRecord(const OldListingFormat& format, const std::string& seed) {
    const std::size_t capacities[] = {30, 30, 30, format.phoneCapacity, 20, 20, 20, 60, 60,
                                      60, 60, 35};
    std::string record;
    int field = 0;
    for (std::size_t capacity : capacities) {
        std::string text = seed + "-" + std::to_string(field++);
        if (field == 4) text = std::string(format.phoneCapacity, '5'); // a full phone number
        text.resize(std::min(text.size(), capacity));
        record += static_cast<char>(text.size());
        record += text;
        record += std::string(capacity - text.size(), '\xEE'); // old garbage after the text
    }
    EXPECT_EQ(record.size(), format.recordSize);
    return record;
}

std::vector<ListingEntry> ReadListing(const std::string& path) {
    dos::RecordFile f = dos::RecordFile::OpenRead(path, kListingEntrySize);
    std::vector<ListingEntry> entries;
    while (!f.Eof()) entries.push_back(ReadEntry(f));
    return entries;
}

TEST(UpgradeListing, BothFormatsConvertEveryFieldInOrder) {
    for (const OldListingFormat& format : {kListingV2, kListingV1}) {
        ScratchDir dir;
        // Three records (a duplicate among them) and a trailing partial one, never read.
        dir.Write("QUILLARD.BBS", OldRecord(format, "b") + OldRecord(format, "a") +
                                      OldRecord(format, "a") + "partial");
        ASSERT_EQ(UpgradeListing(dir.Path(), format), UpgradeResult::Converted);
        std::vector<ListingEntry> entries = ReadListing(dir / "QUILLARD.BBS");
        ASSERT_EQ(entries.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(entries[i].number, i + 1);
        const ListingEntry& e = entries[0];
        EXPECT_EQ(e.name, "b-0");
        EXPECT_EQ(e.sysop, "b-1");
        EXPECT_EQ(e.location, "b-2");
        EXPECT_EQ(e.phone, std::string(format.phoneCapacity, '5'));
        EXPECT_EQ(e.software, "b-4");
        EXPECT_EQ(e.baudRates, "b-5");
        EXPECT_EQ(e.hours, "b-6");
        EXPECT_EQ(e.networks, "b-7");
        EXPECT_EQ(e.comments, (std::array<std::string, 3>{"b-8", "b-9", "b-10"}));
        EXPECT_EQ(e.poster, "b-11");
        EXPECT_EQ(entries[1].name, "a-0");
        EXPECT_EQ(entries[2].name, "a-0");
        EXPECT_EQ(dir.Read("quillard.old").size(), 3 * format.recordSize + 7);
        EXPECT_FALSE(dir.Exists("quillard.tmp"));
    }
}

TEST(UpgradeListing, EmptyOldListingChangesNothing) {
    ScratchDir dir;
    dir.Write("quillard.bbs", "");
    EXPECT_EQ(UpgradeListing(dir.Path(), kListingV2), UpgradeResult::EmptyOldListing);
    EXPECT_TRUE(dir.Exists("quillard.bbs"));
    EXPECT_FALSE(dir.Exists("quillard.tmp"));
    EXPECT_FALSE(dir.Exists("quillard.old"));
}

TEST(UpgradeListing, FailuresLoseNothing) {
    ScratchDir dir;
    EXPECT_EQ(RunTimeErrorOf([&] { UpgradeListing(dir.Path(), kListingV2); }), dos::kFileNotFound);
    EXPECT_FALSE(dir.Exists("quillard.tmp"));

    std::string old = OldRecord(kListingV2, "x");
    dir.Write("quillard.bbs", old);
    dir.Write("quillard.old", "earlier run");
    EXPECT_EQ(RunTimeErrorOf([&] { UpgradeListing(dir.Path(), kListingV2); }), dos::kAccessDenied);
    EXPECT_EQ(dir.Read("quillard.bbs"), old);
    EXPECT_EQ(dir.Read("quillard.old"), "earlier run");
    EXPECT_EQ(ReadListing(dir / "quillard.tmp").size(), 1u);
}

} // namespace
