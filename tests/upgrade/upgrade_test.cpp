/*
 * Checks the conversion of an old listing to the current record format, by building listings byte
 * by byte in a scratch directory, running the upgrade there and reading back what it left.
 * OldRecord and CurrentListing produce the input in the two layouts, and ReadListing decodes the
 * converted file. Each test looks at the result code and at the files beside the listing: a
 * conversion keeps the old bytes as quillard.old, while a refusal must leave the listing as it
 * was. No tested outcome may leave quillard.tmp behind.
 */
#include <gtest/gtest.h>

#include "listing/listing.h"
#include "tests/support/run_time_error.h"
#include "tests/support/scratch_dir.h"
#include "upgrade/upgrade_listing.h"

namespace {

// An old record with every field filled from `seed`, laid out field after field.
std::string OldRecord(const OldListingFormat& format, const std::string& seed) {
    // Only the phone field's width differs between formats. The other eleven fields hold 425 bytes
    // and the twelve length bytes add 12, so a record takes 437 bytes plus the phone capacity.
    const std::size_t capacities[] = {30, 30, 30, format.phoneCapacity, 20, 20, 20, 60, 60,
                                      60, 60, 35};
    std::string record;
    int field = 0;
    for (std::size_t capacity : capacities) {
        std::string text = seed + "-" + std::to_string(field++);
        // `field` was already advanced on the line above, so 4 here means the fourth field, the
        // phone. Filling it to capacity shows a conversion that cuts or overruns the one field
        // whose width varies.
        if (field == 4) text = std::string(format.phoneCapacity, '5'); // a full phone number
        text.resize(std::min(text.size(), capacity));
        record += static_cast<char>(text.size());
        record += text;
        record += std::string(capacity - text.size(), '\xEE'); // old garbage after the text
    }
    // Ties the capacity list to the format: a width wrong here would shift every later field and
    // make the tests' byte offsets meaningless.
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
        // Fatal on failure, like the size check below, because the following lines index into the
        // converted entries.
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
        // The kept file is the whole old one, including the 7 bytes of "partial" that gave no
        // entry.
        EXPECT_EQ(dir.Read("quillard.old").size(), 3 * format.recordSize + 7);
        EXPECT_FALSE(dir.Exists("quillard.tmp"));
    }
}

TEST(UpgradeListing, EmptyOldListingChangesNothing) {
    ScratchDir dir;
    // Zero bytes are also zero whole records of either layout, so the empty file needs its own
    // result rather than passing as converted or current.
    dir.Write("quillard.bbs", "");
    EXPECT_EQ(UpgradeListing(dir.Path(), kListingV2), UpgradeResult::EmptyOldListing);
    EXPECT_TRUE(dir.Exists("quillard.bbs"));
    EXPECT_FALSE(dir.Exists("quillard.tmp"));
    EXPECT_FALSE(dir.Exists("quillard.old"));
}

// Records of the current format, numbered as given.
std::string CurrentListing(const std::vector<int>& numbers) {
    std::string out;
    for (int number : numbers) {
        ListingEntry entry;
        // Narrowing to 16 bits wraps numbers above 32767: 32768 is stored as -32768 and 32769 as
        // -32767.
        entry.number = static_cast<std::int16_t>(number);
        entry.name = "Entry " + std::to_string(number);
        ListingRecord record = EncodeEntry(entry);
        out.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    return out;
}

TEST(UpgradeListing, AListingAlreadyConvertedIsLeftAlone) {
    const std::string current = CurrentListing({1, 2, 3});
    struct Case {
        const char* what;
        std::string bytes;
        bool isCurrent;
    };
    const Case cases[] = {
        {"452-byte records numbered 1 to n", current, true},
        {"one record", CurrentListing({1}), true},
        // As an earlier converter numbered past the limit: 32767, -32768, -32767.
        {"numbered on past 32767",
         [] {
             std::vector<int> numbers;
             // `n` is an int, so it can count past the 16-bit limit; the wrap happens only when
             // CurrentListing stores the number.
             for (int n = 1; n <= kMaxEntries + 2; ++n) numbers.push_back(n);
             return CurrentListing(numbers);
         }(),
         true},
        {"numbered from 0", CurrentListing({0, 1, 2}), false},
        {"a number missing", CurrentListing({1, 3, 4}), false},
        {"a partial record after them", current + "x", false},
        // 226 old records are as long as 225 current ones.
        {"version 2.0 records of the same length",
         [] {
             std::string old;
             // Each record is 450 bytes, and 226 * 450 = 225 * 452 = 101,700, so the file's length
             // alone cannot tell the two formats apart.
             for (int k = 0; k < 226; ++k) old += OldRecord(kListingV2, std::to_string(k));
             return old;
         }(),
         false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.Write("QUILLARD.BBS", c.bytes);
        EXPECT_EQ(IsCurrentListing(dir / "QUILLARD.BBS"), c.isCurrent) << c.what;
        // The other cases test recognition only; whether they would convert is not asked here.
        if (!c.isCurrent) continue;
        // A current listing must be recognised whichever old format the caller names, or a second
        // run would convert it again and garble it.
        for (const OldListingFormat& format : {kListingV2, kListingV1}) {
            EXPECT_EQ(UpgradeListing(dir.Path(), format), UpgradeResult::AlreadyCurrent) << c.what;
            EXPECT_EQ(dir.Read("QUILLARD.BBS"), c.bytes);
            EXPECT_FALSE(dir.Exists("quillard.tmp"));
            EXPECT_FALSE(dir.Exists("quillard.old"));
        }
    }
}

TEST(UpgradeListing, FailuresLoseNothing) {
    ScratchDir dir;
    // With no listing at all the upgrade raises a run-time error instead of returning a result,
    // and it must do so without leaving a temporary file.
    EXPECT_EQ(RunTimeErrorOf([&] { UpgradeListing(dir.Path(), kListingV2); }), dos::kFileNotFound);
    EXPECT_FALSE(dir.Exists("quillard.tmp"));

    std::string old = OldRecord(kListingV2, "x");
    dir.Write("quillard.bbs", old);
    dir.Write("quillard.old", "earlier run");
    // The kept name is made first: refused before anything is written.
    EXPECT_EQ(RunTimeErrorOf([&] { UpgradeListing(dir.Path(), kListingV2); }), dos::kAccessDenied);
    EXPECT_EQ(dir.Read("quillard.bbs"), old);
    EXPECT_EQ(dir.Read("quillard.old"), "earlier run");
    EXPECT_FALSE(dir.Exists("quillard.tmp"));
}

TEST(UpgradeListing, MoreRecordsThanEntryNumbersGoChangeNothing) {
    const std::string record = OldRecord(kListingV2, "x");
    std::string tooMany;
    tooMany.reserve(record.size() * (kMaxEntries + 1));
    // The `<=` makes kMaxEntries + 1 records, 32768 in all: the smallest count that no longer fits
    // the entry numbers.
    for (int k = 0; k <= kMaxEntries; ++k) tooMany += record;
    ScratchDir dir;
    dir.Write("quillard.bbs", tooMany);
    UpgradeDamage damage;
    EXPECT_EQ(UpgradeListing(dir.Path(), kListingV2, &damage), UpgradeResult::TooManyEntries);
    // The count is reported even though nothing was converted, so a caller can say how many
    // records there were.
    EXPECT_EQ(damage.records, static_cast<std::uint64_t>(kMaxEntries) + 1);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of over 14 million
    // bytes.
    EXPECT_TRUE(dir.Read("quillard.bbs") == tooMany);
    EXPECT_FALSE(dir.Exists("quillard.tmp"));
    EXPECT_FALSE(dir.Exists("quillard.old"));
}

TEST(UpgradeListing, ADamagedOldFileIsConvertedAndCounted) {
    for (const OldListingFormat& format : {kListingV1, kListingV2}) {
        std::string overlongSysop = OldRecord(format, "s");
        // The name takes bytes 0 to 30, one length byte and 30 of text, so byte 31 is the sysop's
        // length.
        overlongSysop[31] = static_cast<char>(200);
        std::string overlongPoster = OldRecord(format, "p");
        // The poster is the last field, one length byte and 35 of text, so its length stands 36
        // bytes before the record's end. The value 36 is the smallest that exceeds the field.
        overlongPoster[format.recordSize - 36] = static_cast<char>(36);
        const std::string bytes = OldRecord(format, "a") + overlongSysop + overlongPoster +
                                  OldRecord(format, "b") + std::string(56, 'T');
        ScratchDir dir;
        dir.Write("quillard.bbs", bytes);
        UpgradeDamage damage;
        ASSERT_EQ(UpgradeListing(dir.Path(), format, &damage), UpgradeResult::Converted);
        EXPECT_EQ(damage.records, 4u);
        EXPECT_EQ(damage.damagedRecords, 2u);
        EXPECT_EQ(damage.partialBytes, 56u);
        // Clamping applies to the converted entries only: the kept file still has the overlong
        // lengths and the 56-byte tail.
        EXPECT_EQ(dir.Read("quillard.old"), bytes);
        std::vector<ListingEntry> entries = ReadListing(dir / "quillard.bbs");
        ASSERT_EQ(entries.size(), 4u);
        // Clamped to the field: the sysop's 30 bytes, the poster's 35.
        EXPECT_EQ(entries[1].sysop.size(), kSysopWidth);
        EXPECT_EQ(entries[2].poster.size(), kPosterWidth);
        // Records are found by their fixed size, not by their length bytes, so the one after the
        // damaged two still reads correctly.
        EXPECT_EQ(entries[3].name, "b-0");
    }
}

} // namespace
