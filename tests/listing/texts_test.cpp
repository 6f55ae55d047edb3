/*
 * Checks the small text helpers of the listing code: directory names, blanks, field labels,
 * upper-casing and the keys used to compare names. The cases are mostly tables of input and
 * expected output, with accented letters given as code page 437 bytes.
 */
#include <gtest/gtest.h>

#include "listing/listing.h"

namespace {

// The backslash is added only where it is missing, and an empty name becomes a single backslash.
// Forward slashes are kept.
TEST(NormalizeDirectory, AppendsBackslashAndUpperCasesAsciiOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"c:\\bbs\\list", "C:\\BBS\\LIST\\"},
        {"C:\\BBS\\", "C:\\BBS\\"},
        {"", "\\"},
        {"d:/x\x82y", "D:/X\x82Y\\"},
    };
    for (auto& c : cases) {
        // The function changes its argument in place, so it works on a copy and the input stays
        // available for the message.
        std::string text = c.in;
        NormalizeDirectory(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(RemoveBlanks, KeepsEverythingElseInOrder) {
    EXPECT_EQ(RemoveBlanks("(555) 010-4477"), "(555)010-4477");
    EXPECT_EQ(RemoveBlanks("   "), "");
    // Only the space counts as a blank; a tab is kept.
    EXPECT_EQ(RemoveBlanks("a\tb"), "a\tb");
}

TEST(SearchFieldLabel, EightLabelsAndEmptyOtherwise) {
    EXPECT_EQ(SearchFieldLabel(1), "BBS NAME");
    EXPECT_EQ(SearchFieldLabel(6), "BAUD RATES");
    EXPECT_EQ(SearchFieldLabel(8), "NETWORKS");
    // Fields are numbered from 1 to 8; the numbers just outside give an empty label, not an error.
    EXPECT_EQ(SearchFieldLabel(0), "");
    EXPECT_EQ(SearchFieldLabel(9), "");
}

TEST(UpperText, MapsAccentedSmallLettersOfCodePage437) {
    // Letters with their own capital map to it, such as 129 to 154; those without one fall back to
    // the plain letter, such as 131 to A. Capitals, digits and signs stay unchanged.
    struct Case {
        unsigned char in, out;
    } cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {129, 154}, {130, 144}, {132, 142}, {134, 143},
        {135, 128}, {145, 146}, {148, 153}, {164, 165}, {131, 'A'}, {133, 'A'},
        {160, 'A'}, {136, 'E'}, {137, 'E'}, {138, 'E'}, {139, 'I'}, {140, 'I'},
        {141, 'I'}, {161, 'I'}, {147, 'O'}, {149, 'O'}, {162, 'O'}, {150, 'U'},
        {151, 'U'}, {163, 'U'}, {152, 'Y'}, {144, 144}, {'1', '1'}, {155, 155},
    };
    for (auto& c : cases) EXPECT_EQ(UpperChar(c.in), c.out) << int(c.in);
    EXPECT_EQ(UpperAsciiText("montr\x82"
                             "al"),
              "MONTR\x82"
              "AL");
}

TEST(NameKeys, FilledOrCutToThirtyCharacters) {
    EXPECT_EQ(NameKey("Foo BBS"), "FOO BBS" + std::string(23, ' '));
    // A trailing blank disappears into the fill, while a leading one shifts the name and makes a
    // different key.
    EXPECT_EQ(NameKey("FOO BBS "), NameKey("Foo BBS"));
    EXPECT_NE(NameKey(" FOO BBS"), NameKey("Foo BBS"));
    EXPECT_EQ(NameKey(std::string(40, 'x')), std::string(30, 'X'));
    // Accented letters: the door's key folds them, the tools' keeps them.
    EXPECT_EQ(DoorNameKey("Caf\x82"), DoorNameKey("CAF\x90"));
    EXPECT_NE(NameKey("Caf\x82"), NameKey("CAF\x90"));
}

} // namespace
