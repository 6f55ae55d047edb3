// Code page 437's letters beyond ASCII (what a caller may type into a line) and its control
// bytes (what a text from a data file must never send to a terminal).
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

TEST(Cp437, TheLettersAreTheAccentedOnesAndSharpS) {
    struct Case {
        unsigned char byte;
        bool letter;
    } cases[] = {
        {127, false}, {128, true}, {130, true},  {154, true},  {155, false}, {159, false},
        {160, true},  {164, true}, {165, true},  {166, false}, {179, false}, {201, false},
        {224, false}, {225, true}, {226, false}, {255, false}, {'a', false},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::IsAccentedLetter(c.byte), c.letter) << +c.byte;
    // Each of them has a Unicode letter that a UTF-8 caller's key maps back to.
    for (int byte = 128; byte < 256; ++byte) {
        const auto c = static_cast<unsigned char>(byte);
        if (!cp437::IsAccentedLetter(c)) continue;
        EXPECT_EQ(cp437::FromUnicode(cp437::ToUnicode(c)), c) << byte;
    }
}

TEST(Cp437, ControlBytesAreShownAsQuestionMarks) {
    EXPECT_EQ(cp437::WithoutControls(std::string("a\x1b[2J\x07\x0c\r\n\x7f\0z", 12)),
              "a?[2J??????z");
    EXPECT_EQ(cp437::WithoutControls("Caf\x82 \xc9\xcd ~"), "Caf\x82 \xc9\xcd ~")
        << "letters, box characters and printable ASCII stay";
}

TEST(Cp437, Utf8TextsConvertCharacterByCharacter) {
    struct Case {
        std::string utf8, cp437;
        bool beyondAscii;
    } cases[] = {
        {"Caf\xC3\xA9 Z\xC3\xBCrich BBS", "Caf\x82 Z\x81rich BBS", true},
        {"Zo\xC3\xAB M\xC3\xBCller", "Zo\x89 M\x81ller", true},
        {"plain ASCII", "plain ASCII", false},
        {"", "", false},
        {"\xE2\x95\x94\xE2\x95\x90\xC3\x9F", "\xC9\xCD\xE1", true}, // box characters, sharp s
        {"\xE2\x82\xAC 5 \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "? 5 ?\xA2"
         "d?",
         true},                            // none in 437
        {"\xF0\x9F\x98\x80!", "?!", true}, // four bytes, one "?"
        // Bytes that are no well-formed UTF-8: each one "?", and the text is not UTF-8.
        {"Caf\x82 Z\x81rich", "Caf? Z?rich", false}, // a code page 437 text
        {"\xC0\xAF", "??", false},                   // an overlong "/"
        {"\xED\xA0\x80", "???", false},              // a surrogate
        {"\xF4\x90\x80\x80", "????", false},         // past U+10FFFF
        {"ab\xC3", "ab?", false},                    // cut short at the end
        {"\xC3(", "?(", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437::FromUtf8(c.utf8), c.cp437) << c.utf8;
        EXPECT_EQ(cp437::IsUtf8BeyondAscii(c.utf8), c.beyondAscii) << c.utf8;
    }
    // Every character of the code page comes back from its UTF-8 form.
    std::string all;
    for (int byte = 32; byte < 256; ++byte) all += static_cast<char>(byte);
    EXPECT_EQ(cp437::FromUtf8(cp437::ToUtf8(all)), all);
}

} // namespace
