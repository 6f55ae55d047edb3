// The texts of the door's end: termination reasons, run-time error classes, hexadecimal words.
#include <gtest/gtest.h>

#include "door/door.h"

namespace {

// Pins the exact texts shown for numeric codes, mostly through tables whose failure message names
// the code. A code without a text of its own is not an error: its decimal number takes the text's
// place, alone for a termination reason and after the class name for a run-time error.
TEST(TerminationReasonText, EveryCode) {
    struct Case {
        int code;
        const char* text;
    };
    for (Case c :
         {Case{0, "Normal Termination"}, Case{1, "Carrier Lost"}, Case{2, "Time Limit Exceeded"},
          Case{3, "User Inactivity Timeout"}, Case{4, "Cannot Find Dorinfo1.Def"},
          Case{5, "Cannot Find ExitInfo.Bbs"}, Case{6, "Directory Change/Read Error"},
          Case{7, "CTS Timeout"}, Case{8, "Forced Exit via RAXIT Semaphore"},
          Case{9, "File Lock Timeout"}, Case{10, "User Logged Off"},
          Case{255, "Sysop Hit Ctrl-Break!"}, Case{20, "20"}, Case{11, "11"}}) {
        EXPECT_EQ(TerminationReasonText(c.code), c.text) << c.code;
    }
}

TEST(ErrorCodeText, ClassAndText) {
    struct Case {
        int code;
        const char* text;
    };
    // The class follows from the code's range even where no text is known. The borders lie between
    // 99 and 100, 149 and 150, 199 and 200, and 249 and 250; 0 and negative codes belong to no
    // class.
    for (Case c :
         {Case{2, "DOS ERROR : File not found"}, Case{17, "DOS ERROR : Can't rename across drives"},
          Case{18, "DOS ERROR : 18"}, Case{99, "DOS ERROR : 99"},
          Case{100, "I/O ERROR : Disk read error, read past eof on Typed File"},
          Case{103, "I/O ERROR : File not open"}, Case{149, "I/O ERROR : 149"},
          Case{150, "CRITICAL ERROR : Disk is write-protected"},
          Case{162, "CRITICAL ERROR : Hardware failure"}, Case{199, "CRITICAL ERROR : 199"},
          Case{200, "FATAL ERROR : Division by zero"},
          Case{207, "FATAL ERROR : Bad floating point operation"}, Case{249, "FATAL ERROR : 249"},
          Case{0, "UNKNOWN ERROR : 0"}, Case{-3, "UNKNOWN ERROR : -3"},
          Case{250, "UNKNOWN ERROR : 250"}}) {
        EXPECT_EQ(ErrorCodeText(c.code), c.text) << c.code;
    }
}

TEST(HexWord, FourCapitalDigits) {
    // Small values are padded with zeros to four digits, so 10 gives "000A".
    EXPECT_EQ(HexWord(10), "000A");
    EXPECT_EQ(HexWord(0), "0000");
    EXPECT_EQ(HexWord(0xBEEF), "BEEF");
    EXPECT_EQ(HexWord(0x1234), "1234");
}

} // namespace
