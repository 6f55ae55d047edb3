/*
 * Checks the rule that decides whether a listing entry meets the search criteria, and the file
 * operations around it. The rule tests build entries and criteria in memory and ask for a yes or
 * no under two kinds of upper-casing. The file tests write fixed-size records into a scratch
 * directory, close the file, then filter it or open it by position. The last test cuts a written
 * text block back into lines and compares their widths.
 */
#include <gtest/gtest.h>

#include "listing/listing.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/search_fixtures.h"

namespace {

// The rule takes the number of active switches as an argument; counting them here from the same
// criteria keeps the two in step.
bool DoorMatch(const ListingEntry& e, const SearchCriteria& c) {
    return MatchesCriteria(e, c, ActiveSwitchCount(c), UpperText);
}
bool ToolMatch(const ListingEntry& e, const SearchCriteria& c) {
    return MatchesCriteria(e, c, ActiveSwitchCount(c), UpperAsciiText);
}

TEST(MatchRule, EveryActiveFieldMustContainItsKeyword) {
    ListingEntry newYork = Entry("Big Apple", "New York, NY");
    ListingEntry yorktown = Entry("Town Hall", "yorktown");
    EXPECT_TRUE(DoorMatch(newYork, SearchCriteria{}));
    EXPECT_TRUE(DoorMatch(newYork, On({{3, "YORK"}})));
    EXPECT_TRUE(DoorMatch(yorktown, On({{3, "YORK"}})));
    // The location contains YORK, but field 1, the name, has no ZZZ, and one failing field rejects
    // the entry.
    EXPECT_FALSE(DoorMatch(newYork, On({{3, "YORK"}, {1, "ZZZ"}})));
    EXPECT_FALSE(DoorMatch(yorktown, On({{3, "YORK"}, {1, "ZZZ"}})));
    // An active field with an empty keyword lets nothing match.
    EXPECT_FALSE(DoorMatch(newYork, On({{3, ""}})));
    // Keywords are not upper-cased by the rule.
    EXPECT_FALSE(DoorMatch(newYork, On({{3, "york"}})));
}

TEST(MatchRule, AccentedLettersThroughTheDoorAndTheTools) {
    // The literal is split after \x82 because the next letter, a, is a hex digit and would be
    // taken into the escape.
    ListingEntry montreal = Entry("Le Nord", "Montr\x82"
                                             "al");
    EXPECT_TRUE(DoorMatch(montreal, On({{3, "MONTR\x90"
                                            "AL"}})));
    // UpperText turns 0x82 into 0x90, so the door finds this keyword; UpperAsciiText leaves 0x82
    // as it is, so the tools need the keyword with 0x82.
    EXPECT_FALSE(ToolMatch(montreal, On({{3, "MONTR\x90"
                                             "AL"}})));
    EXPECT_TRUE(ToolMatch(montreal, On({{3, "MONTR\x82"
                                            "AL"}})));
    ListingEntry circumflex = Entry("Ch\x83teau", "");
    EXPECT_TRUE(DoorMatch(circumflex, On({{1, "CHATEAU"}})));
    EXPECT_FALSE(ToolMatch(circumflex, On({{1, "CHATEAU"}})));
}

TEST(ResetCriteria, ClearsEverythingAndSetsSearchOff) {
    SearchCriteria c = On({{1, "X"}, {8, "Y"}});
    // Starts as false so that the true expected below can come only from ResetCriteria.
    bool searchOff = false;
    ResetCriteria(c, searchOff);
    EXPECT_EQ(c, SearchCriteria{});
    EXPECT_TRUE(searchOff);
}

class ListingFiles : public ::testing::Test {
  protected:
    // Writes the entries in vector order, so entries[0] becomes record 1. The file is closed
    // before the tests open it again.
    void WriteListing(const std::vector<ListingEntry>& entries) {
        dos::RecordFile f = dos::RecordFile::Create(dir / "QUILLARD.BBS", kListingEntrySize);
        for (const ListingEntry& e : entries) WriteEntry(f, e);
        f.Close();
    }
    ScratchDir dir;
};

TEST_F(ListingFiles, SearchResultKeepsEntryNumbersAndOrder) {
    std::vector<ListingEntry> entries;
    for (int i = 1; i <= 14; ++i) {
        // Odd numbers get Yorktown, so 7 of the 14 entries match: 1, 3, 5, 7, 9, 11 and 13.
        ListingEntry e = Entry("Board " + std::to_string(i), i % 2 ? "Yorktown" : "Boston");
        e.number = static_cast<std::int16_t>(i);
        entries.push_back(e);
    }
    WriteListing(entries);
    long n = BuildSearchResult(dir / "QUILLARD.BBS", dir / "result.bbs", On({{3, "YORK"}}));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(CountEntries(dir / "result.bbs"), "7");
    dos::RecordFile r = OpenAtPosition(dir / "result.bbs", 6);
    EXPECT_EQ(ReadEntry(r).number, 11); // entry 11 is the sixth match
    EXPECT_EQ(ReadEntry(r).number, 13);
    EXPECT_TRUE(r.Eof());

    // No switch on: the result equals the listing byte for byte.
    BuildSearchResult(dir / "QUILLARD.BBS", dir / "all.bbs", SearchCriteria{});
    EXPECT_EQ(dir.Read("all.bbs"), dir.Read("QUILLARD.BBS"));
}

TEST_F(ListingFiles, OpenAtPositionReadsRecordN) {
    std::vector<ListingEntry> entries;
    for (int i = 1; i <= 12; ++i) {
        ListingEntry e = Entry("B" + std::to_string(i), "");
        e.number = static_cast<std::int16_t>(i);
        entries.push_back(e);
    }
    WriteListing(entries);
    // The name is given in lower case although the file was created in upper case; the lookup has
    // to find it regardless.
    dos::RecordFile f = OpenAtPosition(dir / "quillard.bbs", 12);
    EXPECT_EQ(ReadEntry(f).number, 12);
    // Position 0 opens at the first record, just as position 1 would be expected to.
    dos::RecordFile g = OpenAtPosition(dir / "QUILLARD.BBS", 0);
    EXPECT_EQ(ReadEntry(g).number, 1);
}

TEST_F(ListingFiles, ColorSchemeMissingShortAndWhole) {
    EXPECT_FALSE(ReadColorScheme(dir / "QUILLARD.CLR"));
    // A missing file gives an empty result, but a file that exists with too few bytes raises
    // run-time error 100.
    dir.Write("QUILLARD.CLR", "\x01\x02\x03");
    try {
        ReadColorScheme(dir / "QUILLARD.CLR");
        FAIL() << "a short colour file must be a run-time error";
    } catch (const dos::RunTimeError& e) {
        EXPECT_EQ(e.Number(), 100);
    }
    dir.Write("QUILLARD.CLR", std::string("\x1f\x0f\x0d\x0e\x02\x4f\x1f\x5e\x0e", 9));
    EXPECT_EQ(ReadColorScheme(dir / "quillard.clr"), kDoorDefaultColors);
}

TEST(DetailedEntryBlock, ElevenLinesOfFixedWidths) {
    ScratchDir dir;
    ListingEntry e;
    e.name = "Orvan's Place";
    e.phone = "(555)010-4477";
    e.software = "Wildcat!";
    e.comments[1] = "middle";
    {
        dos::TextWriter out = dos::TextWriter::Create(dir / "block.txt");
        WriteDetailedEntryBlock(out, e);
        out.Close();
    }
    std::string text = dir.Read("block.txt");
    std::vector<std::string> lines;
    std::size_t at = 0;
    // The ASSERT must come before the position is advanced: npos + 2 wraps round to 1, and the
    // loop would start over without end.
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 11u);
    const std::size_t lengths[] = {68, 42, 85, 75, 72, 11, 60, 60, 60, 1, 1};
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(lines[i].size(), lengths[i]) << i;
    EXPECT_EQ(lines[0],
              "BBS Name  : Orvan's Place" + std::string(17, ' ') + " Number    : (555)010-4477");
    // The left half of the line takes 42 characters; the software half adds a 13-character label
    // and a 30-character column, 85 in total.
    EXPECT_EQ(lines[2].substr(42), " Software  : Wildcat!" + std::string(22, ' '));
    EXPECT_EQ(lines[5], "Comments  :");
    EXPECT_EQ(lines[7], "middle" + std::string(54, ' '));
    EXPECT_EQ(lines[9], ";");
}

} // namespace
