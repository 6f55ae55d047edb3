/*
 * Checks the JSON import from text to fixed-size records. ReadJsonListing yields either records or
 * one fault with its line, column and wording; DecodeEntry then unpacks a record so that its
 * fields can be compared. The second argument is the poster given to entries that name none. A
 * round trip through AppendJsonString ties the reader to the writer, so a change to the escapes or
 * the code page mapping in one must suit the other.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "tools/import.h"
#include "tools/web_listing.h"

namespace {

TEST(ReadJsonListing, FaultsAreRefusedWithTheirLineAndColumn) {
    struct Case {
        std::string text;
        // Both count from 1, and a column is a character, not a byte: in the case with a whole
        // two-byte letter before a cut one, the letter is column 11 and the bad byte 12, not 13.
        // Faults at the end of the text point one past its last character. In the nesting case the
        // first bracket of the value is at column 18, so column 82 is the 65th: 64 are accepted.
        int line, column;
        std::string what;
    } cases[] = {
        {"", 1, 1, "a JSON listing starts with \"[\""},
        {"{\"name\":\"A\"}", 1, 1, "a JSON listing starts with \"[\""},
        {"[", 1, 2, "an entry (an object in {}) expected"},
        {"[1]", 1, 2, "an entry (an object in {}) expected"},
        {"[{\"name\":\"A\"}", 1, 14, "a \",\" or \"]\" expected"},
        {"[{\"name\":\"A\"} {\"name\":\"B\"}]", 1, 15, "a \",\" or \"]\" expected"},
        {"[{\"name\":\"A\",}]", 1, 14, "a text in quotes expected"},
        {"[{\"name\" \"A\"}]", 1, 10, "a \":\" expected after the key"},
        {"[{\"name\":\"A\"}] x", 1, 16, "more after the closing \"]\""},
        {"[\n  {\"name\": 12}\n]", 2, 12, "\"name\" must be a text"},
        {"[\r\n{\"sysop\":\"B\"}]", 2, 1, "an entry without a \"name\""},
        {"[{\"name\":\"A\",\"comments\":\"x\"}]", 1, 25,
         "\"comments\" must be a list of texts in []"},
        {"[{\"name\":\"A\",\"comments\":[\"x\",2]}]", 1, 30, "a comment line must be a text"},
        {"[{\"name\":\"a\tb\"}]", 1, 12, "a control character inside a text (write it as \\u00XX)"},
        {"[{\"name\":\"a\nb\"}]", 1, 12, "a control character inside a text (write it as \\u00XX)"},
        {"[{\"name\":\"\\x\"}]", 1, 11, "an unknown escape after \\"},
        {"[{\"name\":\"\\u12G4\"}]", 1, 15, "four hex digits expected after \\u"},
        {"[{\"name\":\"abc", 1, 14, "the file ends inside a text"},
        // Bytes that are not UTF-8: Latin-1, a sequence cut short, an overlong form, a surrogate.
        {"[{\"name\":\"caf\xe9\"}]", 1, 14, "a byte that is not UTF-8"},
        {"[{\"name\":\"\xc3\xa9\xc3\"}]", 1, 12, "a byte that is not UTF-8"},
        {"[{\"name\":\"\xc0\xaf\"}]", 1, 11, "a byte that is not UTF-8"},
        {"[{\"name\":\"\xed\xa0\x80\"}]", 1, 11, "a byte that is not UTF-8"},
        {"[{\"name\":\"A\",\"number\":01}]", 1, 24, "a \",\" or \"}\" expected"},
        {"[{\"name\":\"A\",\"number\":\"7\"}]", 1, 23, "a value expected"},
        {"[{\"name\":\"A\",\"number\":1.}]", 1, 25, "a digit expected"},
        {"[{\"name\":\"A\",\"x\":tru}]", 1, 18, "a value expected"},
        {"[{\"name\":\"A\",\"x\":" + std::string(100, '[') + std::string(100, ']') + "}]", 1, 82,
         "values nested too deeply"},
    };
    for (const Case& c : cases) {
        JsonListing listing = ReadJsonListing(c.text, "SYSOP");
        // An assertion, because the next line dereferences the fault.
        ASSERT_TRUE(listing.fault) << c.text;
        EXPECT_EQ(*listing.fault, (JsonFault{c.line, c.column, c.what})) << c.text;
        // A fault drops the entries read before it too, such as "A" in the case where the comma
        // between two entries is missing.
        EXPECT_TRUE(listing.records.empty()) << c.text;
    }
}

TEST(ReadJsonListing, TextsComeBackToCodePage437CutToTheirFields) {
    // Starts with a UTF-8 byte order mark, which the reader must skip. The first entry also has
    // keys that the records do not take, with nested values: they must parse but are otherwise
    // passed over.
    const std::string text = "\xEF\xBB\xBF[\r\n"
                             "{\"number\":7,\"name\":\"Caf\\u00e9 \\u20ac Z\xc3\xbc"
                             "rich \\ud83d\\ude00 \\ud800x\",\"phone\":\"(555) 010 1186 99\","
                             "\"location\":\"Montr\xc3\xa9"
                             "al \\\"QC\\\"\",\"sysop\":\"" +
                             std::string(40, 'x') +
                             "\",\"comments\":[\"one\",\"two\",\"three\",\"four\"],\"poster\":\"\","
                             "\"addresses\":[{\"scheme\":\"telnet\",\"host\":\"h\",\"port\":23}],"
                             "\"other\":{\"deep\":[1,-2.5e-3,true,false,null,\"\\/\"]}},\n"
                             "{\"name\":\"B\",\"poster\":\"Ann\",\"comments\":[]},\n"
                             "{\"name\":\"C\",\"poster\":\"   \",\"hours\":\"a\\tb\\u0000\"}\n]\n";
    JsonListing listing = ReadJsonListing(text, "JANE DOE");
    ASSERT_FALSE(listing.fault) << listing.fault->what;
    ASSERT_EQ(listing.records.size(), 3u);
    ListingEntry first = DecodeEntry(listing.records[0]);
    // A character that code page 437 lacks becomes one "?": the euro sign, the surrogate pair as a
    // whole, and the lone surrogate before the "x".
    EXPECT_EQ(first.name, "Caf\x82 ? Z\x81rich ? ?x");
    // Blanks are taken out before the cut: "(555)010118699" has 14 characters, and the field keeps
    // 13.
    EXPECT_EQ(first.phone, "(555)01011869");
    // The literal is split because the "a" that follows would be read as another hex digit of the
    // escape.
    EXPECT_EQ(first.location, "Montr\x82"
                              "al \"QC\"");
    EXPECT_EQ(first.sysop, std::string(30, 'x'));
    EXPECT_EQ(first.comments, (std::array<std::string, 3>{"one", "two", "three"}));
    EXPECT_EQ(first.poster, "JANE DOE");
    EXPECT_EQ(first.software, "");
    ListingEntry second = DecodeEntry(listing.records[1]);
    EXPECT_EQ(second.name, "B");
    EXPECT_EQ(second.poster, "Ann");
    EXPECT_EQ(second.comments, (std::array<std::string, 3>{}));
    ListingEntry third = DecodeEntry(listing.records[2]);
    // A poster of blanks counts as none, like the empty one in the first entry.
    EXPECT_EQ(third.poster, "JANE DOE");
    // Control characters are accepted when escaped. The length is given because the text ends in a
    // NUL, which would otherwise be left out.
    EXPECT_EQ(third.hours, std::string("a\tb\0", 4));
    EXPECT_TRUE(ReadJsonListing("[]", "X").records.empty());
    EXPECT_FALSE(ReadJsonListing(" [ ] ", "X").fault);
}

TEST(ReadJsonListing, EveryCodePage437ByteReadsBackAsJsonWroteIt) {
    // Nine slices cover all 256 values, the last one holding the 16 from 240 on. A slice of 30
    // comes back from the name field uncut; a longer one might not.
    for (int start = 0; start < 256; start += 30) {
        std::string name;
        for (int c = start; c < std::min(start + 30, 256); ++c) name += static_cast<char>(c);
        std::string text = "[{\"name\":";
        // Adds the quotes itself. Control characters must leave here escaped, since the reader
        // refuses raw ones.
        AppendJsonString(text, name);
        text += "}]";
        JsonListing listing = ReadJsonListing(text, "X");
        ASSERT_FALSE(listing.fault) << start;
        ASSERT_EQ(listing.records.size(), 1u);
        EXPECT_EQ(DecodeEntry(listing.records[0]).name, name) << start;
    }
}

TEST(ReadJsonListing, MoreThan32767EntriesAreRefused) {
    std::string text = "[";
    // Writes one entry fewer than the limit, one to a line, so that the endings below make exactly
    // the limit or one more.
    for (int i = 1; i < kMaxEntries; ++i) text += "{\"name\":\"a\"},\n";
    JsonListing fits = ReadJsonListing(text + "{\"name\":\"a\"}]", "X");
    EXPECT_FALSE(fits.fault);
    EXPECT_EQ(fits.records.size(), static_cast<std::size_t>(kMaxEntries));
    JsonListing past = ReadJsonListing(text + "{\"name\":\"a\"},{\"name\":\"b\"}]", "X");
    ASSERT_TRUE(past.fault);
    // The fault points at the first entry too many: on the last line the entry that still fits
    // takes columns 1 to 12 and the comma 13.
    EXPECT_EQ(*past.fault, (JsonFault{kMaxEntries, 14, "more than 32767 entries"}));
}

} // namespace
