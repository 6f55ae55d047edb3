/*
 * Pins the stored form of listing entries and search criteria byte by byte, and the split of a
 * colour attribute. Entries and criteria are encoded, single bytes are inspected or damaged, and
 * the record is decoded again to see what survives. Texts are stored as a length byte followed by
 * a fixed number of characters.
 */
#include <gtest/gtest.h>

#include "listing/records.h"

namespace {

ListingEntry FullEntry() {
    ListingEntry e;
    e.number = 12;
    e.name = "Orvan's Place";
    e.sysop = "Jane Doe";
    e.location = "Millbrook, NY";
    e.phone = "(555)010-4477";
    e.software = "Wildcat!";
    e.baudRates = "300-14400";
    e.hours = "24 hours";
    e.networks = "FidoNet";
    e.comments = {"first", "second", "third"};
    e.poster = "John Smith";
    return e;
}

TEST(ListingEntryLayout, EveryFieldAtItsOffset) {
    ListingRecord r = EncodeEntry(FullEntry());
    // The last field starts at 416 and takes a length byte and 35 characters: 416 + 1 + 35 = 452.
    // ASSERT stops the test before a shorter record could be indexed past its end.
    ASSERT_EQ(r.size(), 452u);
    struct Case {
        std::size_t offset;
        std::string text;
    };
    // A field starts where the one before it ends: the name at 2 takes 1 + 30 bytes, so the next
    // begins at 33.
    const Case cases[] = {
        {2, "Orvan's Place"}, {33, "Jane Doe"},   {64, "Millbrook, NY"}, {95, "(555)010-4477"},
        {109, "Wildcat!"},    {130, "300-14400"}, {151, "24 hours"},     {172, "FidoNet"},
        {233, "first"},       {294, "second"},    {355, "third"},        {416, "John Smith"},
    };
    EXPECT_EQ(r[0], 12);
    EXPECT_EQ(r[1], 0);
    for (const Case& c : cases) {
        EXPECT_EQ(r[c.offset], c.text.size()) << "length byte at " << c.offset;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[c.offset + 1]), c.text.size()),
                  c.text)
            << "text at " << c.offset;
    }
    // Bytes after a string's length are written as zeros.
    EXPECT_EQ(r[2 + 1 + 13], 0);
    EXPECT_EQ(DecodeEntry(r), FullEntry());
}

TEST(ListingEntryLayout, NegativeNumberIsLittleEndianSigned) {
    ListingEntry e;
    // As a signed 16-bit number, -2 is 0xFFFE, stored low byte first.
    e.number = -2;
    ListingRecord r = EncodeEntry(e);
    EXPECT_EQ(r[0], 0xFE);
    EXPECT_EQ(r[1], 0xFF);
    EXPECT_EQ(DecodeEntry(r).number, -2);
}

TEST(ListingEntryLayout, LongTextsAreCutToTheirField) {
    ListingEntry e;
    e.phone = "12345678901234567";
    e.poster = std::string(50, 'p');
    ListingEntry back = DecodeEntry(EncodeEntry(e));
    EXPECT_EQ(back.phone, "1234567890123");
    EXPECT_EQ(back.poster, std::string(35, 'p'));
}

TEST(ListingEntryLayout, LengthByteAboveCapacityIsClamped) {
    ListingRecord r = EncodeEntry(FullEntry());
    // Unclamped, 200 would run on into the fields after the phone, and 255 from offset 416 would
    // read beyond the record.
    r[95] = 200;  // phone: capacity 13
    r[416] = 255; // poster: the last field, capacity 35, ends the record
    ListingEntry e = DecodeEntry(r);
    EXPECT_EQ(e.phone.size(), 13u);
    EXPECT_EQ(e.poster.size(), 35u);
}

TEST(SearchCriteriaLayout, SwitchesThenKeywordsAt21ByteSteps) {
    SearchCriteria c;
    // Index 2 stands for field 3. Eight switch bytes come first, then keywords of 1 + 20 bytes, so
    // this keyword's length is at 8 + 2 * 21 = 50, and index 7 is at 8 + 7 * 21 = 155.
    c.switches[2] = true;
    c.keywords[2] = "YORK";
    c.keywords[7] = std::string(25, 'N');
    CriteriaRecord r = EncodeCriteria(c);
    ASSERT_EQ(r.size(), 176u);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[50], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[51]), 4), "YORK");
    EXPECT_EQ(r[155], 20);
    r[5] = 7; // any non-zero switch byte is on
    SearchCriteria back = DecodeCriteria(r);
    EXPECT_TRUE(back.switches[5]);
    // The 25 characters were cut to the keyword's capacity of 20 when encoded.
    EXPECT_EQ(back.keywords[7], std::string(20, 'N'));
}

TEST(ColorAttributes, SplitIntoForegroundAndBackground) {
    // The low four bits are the foreground and the bits above them the background: 79 = 4 * 16 +
    // 15.
    EXPECT_EQ(SplitAttribute(79), (ColorPair{15, 4}));
    EXPECT_EQ(SplitAttribute(31), (ColorPair{15, 1}));
    EXPECT_EQ(SplitAttribute(14), (ColorPair{14, 0}));
}

} // namespace
