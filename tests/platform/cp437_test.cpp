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

} // namespace
