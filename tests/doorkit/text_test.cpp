// The text helpers, case by case.
#include <gtest/gtest.h>

#include <cctype>

#include "platform/doorkit/doorkit.h"

namespace {

using namespace doorkit;

TEST(DoorText, Alignment) {
    EXPECT_EQ(AlignLeft("abc", 5), "abc  ");
    EXPECT_EQ(AlignLeft("abcdef", 4), "abcd");
    EXPECT_EQ(AlignLeft("", 0), "");
    EXPECT_EQ(AlignRight("abc", 5), "  abc");
    EXPECT_EQ(AlignRight("abcdef", 4), "abcd") << "cut to its first characters";
}

TEST(DoorText, Centring) {
    // Padding goes on the left alone, half the spare width rounded down: (7 - 2) / 2 is 2. Text
    // wider than the field comes back uncut.
    EXPECT_EQ(CentreText("ab", 7), "  ab");
    EXPECT_EQ(CentreText("abc", 7), "  abc");
    EXPECT_EQ(CentreText("abcdefgh", 7), "abcdefgh");
    // The filled bar is one longer than the width asked for: 19 characters in 40 get 10 blanks
    // before and 12 after, 41 in all. Text of 90 in a width of 78 stays at 90.
    std::string bar = CentreFill("Available Protocols", 40);
    EXPECT_EQ(bar.size(), 41u);
    EXPECT_EQ(bar.substr(0, 10), std::string(10, ' ') + "");
    EXPECT_EQ(bar.substr(10, 19), "Available Protocols");
    EXPECT_EQ(CentreFill("BBS Listing Door", 78).size(), 79u);
    EXPECT_EQ(CentreFill(std::string(78, 'x'), 78).size(), 79u);
    EXPECT_EQ(CentreFill(std::string(90, 'x'), 78).size(), 90u);
}

TEST(DoorText, RepeatsAndNumbers) {
    EXPECT_EQ(RepeatChar(3, '-'), "---");
    EXPECT_EQ(RepeatChar(0, '-'), "");
    // -32768 and 65535 are the ends of the signed and unsigned 16-bit ranges.
    EXPECT_EQ(IntText(-32768), "-32768");
    EXPECT_EQ(IntText(42), "42");
    EXPECT_EQ(WordText(65535), "65535");
    EXPECT_EQ(WordText(0), "0");
}

// "99:99:99" with the separator given: two digits each, leading zeros kept.
bool ThreePairs(const std::string& text, char separator) {
    // The length is tested first, which keeps the fixed indexes below within the text.
    if (text.size() != 8 || text[2] != separator || text[5] != separator) return false;
    for (int i : {0, 1, 3, 4, 6, 7}) {
        // isdigit is undefined for negative values, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

TEST(DoorText, DateAndTime) {
    // The clock moves on, so the shape is checked and not the value.
    EXPECT_TRUE(ThreePairs(TimeText(), ':')) << TimeText();
    EXPECT_TRUE(ThreePairs(DateText(), '-')) << DateText();
}

TEST(DoorText, UpperTextIsTheCodePages) {
    // In code page 437 byte 82 is é and 90 its capital, 81 is ü and 9A its capital.
    EXPECT_EQ(UpperText("ren\x82 m\x81ller"), "REN\x90 M\x9aLLER");
    EXPECT_EQ(WordCapitals("jean-luc PICARD"), "Jean-Luc Picard");
}

TEST(DoorText, DesqviewIsNeverPresent) {
    DesqviewVersion version = QueryDesqview();
    EXPECT_FALSE(version.Present);
    EXPECT_EQ(version.Major, 0);
}

} // namespace
