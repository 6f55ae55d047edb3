// The import keeps converted entries as stored records: sorted and merged, they must give what
// the same entries give.
#include <gtest/gtest.h>

#include "listing_files.h"
#include "platform/console.h"
#include "tests/support/scratch_dir.h"
#include "tools/import.h"

namespace {

// Each entry's sysop is a running number, so entries with equal names can be told apart and a
// difference in their order shows up in Summary.
std::vector<ListingEntry> Mixed() {
    std::vector<ListingEntry> entries;
    // Equal names in other cases, a name that is the start of another, a tab, and many more.
    for (const char* name :
         {"beta", "Alpha", "ALPHA", "alpha board", "Alph", "FOO\tBBS", "FOO", "zeta", "alpha"}) {
        entries.push_back(Named(name, std::to_string(entries.size())));
    }
    // 7919 and 401 share no factor, so the first 401 values of k give each number from 0 to 400
    // once. The remaining 299 repeat names already used, far from their first place.
    for (int k = 0; k < 700; ++k) {
        entries.push_back(Named("Board " + std::to_string((k * 7919) % 401), std::to_string(k)));
    }
    return entries;
}

TEST(ImportRecords, RecordsSortAndMergeAsTheirEntriesDo) {
    console::StartForTest("");
    std::vector<ListingEntry> entries = Mixed();
    std::vector<ListingRecord> records;
    for (const ListingEntry& e : entries) records.push_back(EncodeEntry(e));
    std::string entryMarks, recordMarks;
    SortByName(entries, [&](char mark) { entryMarks += mark; });
    SortByName(records, [&](char mark) { recordMarks += mark; });
    // Equal marks mean that both sorts made the same comparisons and exchanges, not just that they
    // ended alike.
    EXPECT_EQ(recordMarks, entryMarks);
    std::vector<ListingEntry> sorted;
    for (const ListingRecord& r : records) sorted.push_back(DecodeEntry(r));
    EXPECT_EQ(Summary(sorted), Summary(entries));

    std::vector<ListingEntry> listing;
    for (const char* name : {"ALPHA", "Board 7", "Middle", "Zulu"}) {
        listing.push_back(Named(name, "listed"));
        // The size is taken after the entry was added, so numbering starts at 1.
        listing.back().number = static_cast<std::int16_t>(listing.size());
    }
    // Both merges write QUILLARD.BBS, so each needs its own directory.
    ScratchDir fromEntries, fromRecords;
    WriteListingFile(fromEntries / "QUILLARD.BBS", listing);
    WriteListingFile(fromRecords / "QUILLARD.BBS", listing);
    MergeIntoListing(fromEntries.Path(), MergeSource{"", entries});
    MergeSource source{"", {}};
    source.records = records;
    MergeIntoListing(fromRecords.Path(), source);
    EXPECT_EQ(fromRecords.Read("QUILLARD.BBS"), fromEntries.Read("QUILLARD.BBS"));
    // The 401 different "Board" names alone pass this bound, so two empty or cut-off listings
    // cannot count as equal.
    EXPECT_GT(ReadListingFile(fromRecords / "QUILLARD.BBS").size(), 400u);
}

} // namespace
