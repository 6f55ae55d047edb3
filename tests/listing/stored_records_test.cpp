// The loops over the whole listing work on stored records; each record-level operation must
// give what the decoded entry gives.
#include <gtest/gtest.h>

#include "listing/listing.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/search_fixtures.h"

namespace {

// Runs 6 records against 12 criteria under both kinds of upper-casing. The rule on the decoded
// entry is the reference, so a mismatch means that the two versions of the rule have drifted
// apart.
TEST(StoredRecords, MatchRuleOnARecordIsTheRuleOnItsEntry) {
    ListingRecord damaged = EncodeEntry(Entry("Far Board", "Boston"));
    // A length byte past the location's 30 characters: the rule sees the 30, never the sysop's
    // field behind it.
    damaged[entry_offset::kLocation] = 200;
    damaged[entry_offset::kSysop] = 3;
    // The entry built from repeated letters fills its four texts to capacity. No zero byte follows
    // them, so a search that runs past a field's width would meet the next field at once.
    const ListingRecord records[] = {
        EncodeEntry(Entry("Big Apple", "New York, NY", "Maximus 3.01", "FidoNet")),
        EncodeEntry(Entry("Town Hall", "yorktown", "Wildcat!", "RIME")),
        EncodeEntry(Entry("Le Nord", "Montr\x82"
                                     "al")),
        EncodeEntry(Entry("Ch\x83teau", "")),
        EncodeEntry(Entry(std::string(30, 'n'), std::string(30, 'y'), std::string(20, 'm'),
                          std::string(60, 'f'))),
        damaged,
    };
    // The list covers no active switch, one, several, a failing second field, an empty keyword, a
    // lower-case keyword, both forms of the accented letter, and a keyword of the full 20
    // characters.
    const SearchCriteria criteria[] = {
        SearchCriteria{},
        On({{3, "YORK"}}),
        On({{3, "YORK"}, {1, "ZZZ"}}),
        On({{3, "YORK"}, {5, "MAX"}, {8, "FIDO"}}),
        On({{3, ""}}),
        On({{3, "york"}}),
        On({{3, "MONTR\x90"
                "AL"}}),
        On({{3, "MONTR\x82"
                "AL"}}),
        On({{1, "CHATEAU"}}),
        On({{8, std::string(20, 'F')}}),
        On({{3, "BOSTON"}}),
        On({{3, "BOS"}, {2, "SYS"}}),
    };
    for (const ListingRecord& record : records) {
        const ListingEntry entry = DecodeEntry(record);
        for (const SearchCriteria& c : criteria) {
            // Both versions of the rule get the same count, so a difference can't come from this
            // argument.
            const int active = ActiveSwitchCount(c);
            // The record version upper-cases one character at a time and the entry version whole
            // texts, so UpperChar has to be paired with UpperText, and UpperAsciiChar with
            // UpperAsciiText.
            EXPECT_EQ(RecordMatchesCriteria(record, c, active, UpperChar),
                      MatchesCriteria(entry, c, active, UpperText))
                << entry.name << " / " << c.keywords[2];
            EXPECT_EQ(RecordMatchesCriteria(record, c, active, UpperAsciiChar),
                      MatchesCriteria(entry, c, active, UpperAsciiText))
                << entry.name << " / " << c.keywords[2];
        }
    }
}

TEST(StoredRecords, NumberNameAndReusedDecoding) {
    // Long texts go in first so that anything the second decoding fails to overwrite or shorten
    // shows up in the comparison.
    ListingEntry longer =
        Entry(std::string(30, 'L'), std::string(30, 'l'), "Long Software", std::string(60, 'n'));
    longer.comments = {std::string(60, 'c'), "two", std::string(60, 'x')};
    longer.poster = std::string(35, 'p');
    ListingEntry shorter = Entry("S", "");
    shorter.number = -2;
    shorter.comments[1] = "mid";

    ListingEntry reused;
    // The order matters: the short entry is decoded over the long one. Its empty location, for
    // example, has to replace 30 letters.
    DecodeEntry(EncodeEntry(longer), reused);
    DecodeEntry(EncodeEntry(shorter), reused);
    EXPECT_EQ(reused, shorter);
    EXPECT_EQ(reused, DecodeEntry(EncodeEntry(shorter)));

    ListingRecord record = EncodeEntry(shorter);
    EXPECT_EQ(RecordNumber(record), -2);
    // 32767 is 0x7FFF, the largest signed 16-bit number, stored as FF 7F.
    SetRecordNumber(record, 32767);
    EXPECT_EQ(record[0], 0xFF);
    EXPECT_EQ(record[1], 0x7F);
    EXPECT_EQ(DecodeEntry(record).number, 32767);
    EXPECT_EQ(RecordName(record), "S");
    // A length byte of 255 is beyond the field; the name is read as kNameWidth characters, the
    // same as a full decode gives.
    record[entry_offset::kName] = 255;
    EXPECT_EQ(RecordName(record).size(), kNameWidth);
    EXPECT_EQ(RecordName(record), DecodeEntry(record).name);
}

TEST(StoredRecords, NameKeysIntoAReusedString) {
    const std::string names[] = {"", "alpha board", "Ch\x83teau \x82t\x82", std::string(40, 'z'),
                                 "Mixed Case 123"};
    // Starts longer than a key and filled with a character that no name here contains, so
    // leftovers would be seen. The same string is then reused by both functions without being
    // cleared.
    std::string key = std::string(50, '#');
    for (const std::string& name : names) {
        DoorNameKeyInto(name, key);
        EXPECT_EQ(key, DoorNameKey(name)) << name;
        NameKeyInto(name, key);
        EXPECT_EQ(key, NameKey(name)) << name;
    }
}

TEST(StoredRecords, DetailedBlockOfARecordIsTheBlockOfItsEntry) {
    ScratchDir dir;
    ListingEntry e = Entry("Orvan's Place", "Springfield, IL", "Wildcat!", "FidoNet, RIME");
    e.sysop = "Ann Hall";
    e.phone = "(555)010-4477";
    e.baudRates = "300-14400";
    e.hours = "24 Hours";
    e.comments = {"first", std::string(60, 'w'), ""};
    ListingRecord record = EncodeEntry(e);
    record[entry_offset::kComment3] = 99; // damaged: read as 60 characters
    {
        // Both files are written from the same damaged record, one through a decoded entry and one
        // directly. They are closed before being read back.
        dos::TextWriter out = dos::TextWriter::Create(dir / "entry.txt");
        WriteDetailedEntryBlock(out, DecodeEntry(record));
        out.Close();
        dos::TextWriter raw = dos::TextWriter::Create(dir / "record.txt");
        WriteDetailedEntryBlock(raw, record);
        raw.Close();
    }
    EXPECT_EQ(dir.Read("record.txt"), dir.Read("entry.txt"));
    // The eleven lines hold 535 characters, and their CR LF ends add 22. The texts are padded to
    // fixed widths, so the size doesn't depend on their length.
    EXPECT_EQ(dir.Read("record.txt").size(), 557u);
}

} // namespace
