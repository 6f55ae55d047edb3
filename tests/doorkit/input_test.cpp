// Keys and lines: escape sequences read whole, Enter in its telnet forms, UTF-8 keys, and
// InputLine's editing, full-line and carry-over rules, keys in and line, carry-over and echo out.
#include "kit_fixture.h"

#include <thread>

namespace {

using namespace doorkit;
using kittest::KitTest;

TEST_F(KitTest, EscapeSequencesAreReadWholeAndNeverActAsLetters) {
    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"Up arrow", "\x1b[A"},
        {"F1 of xterm", "\x1bOP"},
        {"F5", "\x1b[15~"},
        {"Linux console F1", "\x1b[[A"},
        {"Ctrl-Right", "\x1b[1;5C"},
        {"cursor report", "\x1b[24;80R"},
        {"Alt-a", "\x1b"
                  "a"},
    };
    for (const Case& c : cases) {
        // The "q" is the probe: if a byte of the sequence got through as a key, ReadKey would
        // return that byte first.
        Type(c.keys + "q");
        EXPECT_EQ(ReadKey(), 'q') << c.name;
    }
}

TEST_F(KitTest, AFileTransferHeaderAfterADownloadIsNoKey) {
    // rz repeating its closing header: "**", ZDLE, "B", hex digits, CR LF, XON.
    Type("**\x18"
         "B0800000000022d\r\n\x11q");
    // The two stars are ordinary keys. What follows them, from Ctrl-X up to the line feed, is
    // dropped, and reading goes on with the XON.
    EXPECT_EQ(ReadKey(), '*');
    EXPECT_EQ(ReadKey(), '*');
    EXPECT_EQ(ReadKey(), '\x11');
    EXPECT_EQ(ReadKey(), 'q');
    // A cancel of five Ctrl-X and eight backspaces is dropped up to its end.
    Type("\x18\x18\x18\x18\x18\x08\x08\x08\x08\x08\x08\x08\x08\rz");
    EXPECT_EQ(ReadKey(), 'z');
}

TEST_F(KitTest, ALoneEscapeIsAKey) {
    Type("\x1b");
    EXPECT_EQ(ReadKey(), '\x1b');
    // The first escape is followed by another one, so it stands alone; the second begins the arrow
    // key and is dropped with it.
    Type("\x1b\x1b[Bz");
    EXPECT_EQ(ReadKey(), '\x1b');
    EXPECT_EQ(ReadKey(), 'z');
}

TEST_F(KitTest, EnterIsOneKeyInEveryTelnetForm) {
    Type("a\r\nb\r");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. That zero belongs to the carriage return typed just before: CR LF, CR NUL and a
    // bare LF each give one Enter.
    Type(std::string("\0c\nd", 4));
    std::string keys;
    for (int i = 0; i < 6; ++i) keys += ReadKey();
    EXPECT_EQ(keys, "a\rb\rc\r");
    EXPECT_EQ(ReadKey(), 'd');
}

// The line feed comes only after Enter has been returned, so the kit has to remember the carriage
// return from one ReadKey to the next.
TEST_F(KitTest, ACarriageReturnSplitFromItsLineFeedIsStillOneEnter) {
    Type("\r");
    EXPECT_EQ(ReadKey(), '\r');
    Type("\nx");
    EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(KitTest, KeysComeAsTypedInEitherCase) {
    Type("aA?\x7f\x03");
    std::string keys;
    for (int i = 0; i < 5; ++i) keys += ReadKey();
    EXPECT_EQ(keys, "aA?\x7f\x03") << "a remote caller's Ctrl-C is a key";
}

TEST_F(KitTest, Utf8KeysMapBackIntoCodePage437) {
    StartKit(false, /*utf8=*/true);
    // Three characters and a letter give three keys: the emoji between the first two has no code
    // page 437 byte and vanishes.
    Type("\u00e9\U0001F600\u2554x");
    EXPECT_EQ(static_cast<unsigned char>(ReadKey()), 0x82);
    EXPECT_EQ(static_cast<unsigned char>(ReadKey()), 0xC9) << "a character 437 lacks is no key";
    EXPECT_EQ(ReadKey(), 'x');
    // Letters come as their code page 437 byte; box characters and what 437 lacks are ignored.
    Call().AnsiOn = false;
    // InputLine is stricter than ReadKey: the box corner that was a key above is left out of a
    // line.
    Type("Caf\u00e9 Montr\u00e9al \u00df\u2554\u00a7\u00c3\r");
    EXPECT_EQ(InputLine(30, 0, 15), "Caf\x82 Montr\x82"
                                    "al \xe1");
    EXPECT_EQ(Caller(), "Caf\u00e9 Montr\u00e9al \u00df\r\n") << "echoed in UTF-8";
    // Half a character is none.
    Type("a\xc3z\xa9\r");
    // The lead byte before "z" and the lone trailing byte after it are dropped, without taking the
    // "z" along.
    EXPECT_EQ(InputLine(10, 0, 15), "az");
}

TEST_F(KitTest, ACodePage437LinkStillTakesTheUtf8FormOfItsLetters) {
    // Hosts translate the door's output for a UTF-8 caller and pass his keys on unchanged.
    Call().AnsiOn = false;
    const std::string stored = "Caf\x82 Montr\x82"
                               "al \x85\x8e\xe1";
    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"typed in UTF-8", "Caf\u00e9 Montr\u00e9al \u00e0\u00c4\u00df"},
        {"typed in code page 437", stored},
        {"with box characters between", "Caf\x82\xc9\xcd Montr\x82"
                                        "al \xda\x85\x8e\xe1\xdf"},
    };
    for (const Case& c : cases) {
        Type(c.keys + "\r");
        EXPECT_EQ(InputLine(30, 0, 15), stored) << c.name;
        Caller();
    }
    // Keys as typed: a lead byte before what is no letter, and one that nothing follows.
    Type("\xc2\xa7\xc3q\xdb");
    std::string keys;
    for (int i = 0; i < 5; ++i) keys += ReadKey();
    EXPECT_EQ(keys, "\xc2\xa7\xc3q\xdb");
}

// What a plain caller is sent for each character taken back: a step left, a blank over it, and a
// step left again.
std::string Erase(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += "\b \b";
    return bytes;
}

struct LineCase {
    const char* name;
    int maxLength;
    int tabWidth;
    std::string keys;
    std::string line;
    std::string echo;  // bytes to a plain caller, line end included
    std::string carry; // what the next call starts with
};

class InputLineTest : public KitTest {
  protected:
    // Runs InputLine twice. The first call checks the line and its echo, the second, given only
    // Enter, brings out what was carried over. Caller() gives what was sent since it was last
    // asked, so the two echoes are checked apart.
    void Check(const LineCase& c) {
        SCOPED_TRACE(c.name);
        // Without ANSI no colour sequence comes before the echo.
        Call().AnsiOn = false;
        Type(c.keys);
        EXPECT_EQ(InputLine(c.maxLength, c.tabWidth, 15, Overflow::CarryToNextLine), c.line);
        EXPECT_EQ(Caller(), c.echo);
        // The carry-over is shown first by the next call and heads its line.
        Type("\r");
        EXPECT_EQ(InputLine(c.maxLength, c.tabWidth, 15, Overflow::CarryToNextLine), c.carry);
        EXPECT_EQ(Caller(), c.carry + "\r\n");
    }
};

TEST_F(InputLineTest, EditingKeys) {
    // A tab adds a fixed number of blanks rather than moving to a column: width 4 after "a" gives
    // four. At the maximum of 5, the first tab after "abc" adds only two and the second none; the
    // "z" is then one too many and is carried over.
    const LineCase cases[] = {
        {"plain", 10, 0, "abc\r", "abc", "abc\r\n", ""},
        {"backspace", 10, 0, "ab\bc\r", "ac", "ab\b \bc\r\n", ""},
        {"codes 15, 16 and Delete erase too", 10, 0, "abcd\x0f\x10\x7f\r", "a",
         "abcd\b \b\b \b\b \b\r\n", ""},
        {"backspace on an empty line", 10, 0, "\b\bx\r", "x", "x\r\n", ""},
        {"tab", 10, 4, "a\tb\r", "a    b", "a    b\r\n", ""},
        {"tab stops at the maximum", 5, 4, "abc\t\tz", "abc  ", "abc  \r\n", "z"},
        {"tab width above 32 is 8", 20, 33, "\tx\r", "        x", "        x\r\n", ""},
        {"tab width 0 adds nothing", 5, 0, "a\tb\r", "ab", "ab\r\n", ""},
        {"letters of code page 437 are taken", 10, 0, "\x80\x9a\xa0\xa5\xe1\r",
         "\x80\x9a\xa0\xa5\xe1", "\x80\x9a\xa0\xa5\xe1\r\n", ""},
        {"box characters, symbols and controls are ignored", 10, 0,
         std::string("a\x9b\x9f\xa6\xb3\xc9\xe0\xff\x01\x1b[Ab\r"), "ab", "ab\r\n", ""},
    };
    for (const LineCase& c : cases) Check(c);
}

TEST_F(InputLineTest, FullLines) {
    const std::string x77(77, 'x');
    const std::string x48(48, 'x');
    // The character after the maximum ends the line. In the first case "hello worl" fills the 10;
    // "d" comes, the four letters of the unfinished word are erased, and "world" is carried.
    // Without a blank there is no word to move, so that character stays, as "abcdef" does with
    // maximum 5. In the last case 49 characters should move and the first 35 are kept.
    const LineCase cases[] = {
        {"the word being typed moves to the next line", 10, 0, "hello world", "hello ",
         "hello worl" + Erase(4) + "\r\n", "world"},
        {"a full line without a blank ends one over the maximum", 5, 0, "abcdef", "abcdef",
         "abcdef\r\n", ""},
        {"maximum 0 means 77", 0, 0, x77 + "y", x77 + "y", x77 + "y\r\n", ""},
        {"a line ending in a blank carries only the new character", 6, 0, "abcd  e", "abcd  ",
         "abcd  \r\n", "e"},
        {"the carry-over keeps at most 35 characters", 50, 0, "a " + x48 + "y", "a ",
         "a " + x48 + Erase(48) + "\r\n", std::string(35, 'x')},
    };
    for (const LineCase& c : cases) Check(c);
}

TEST_F(InputLineTest, TheCarryOverContinuesTheNextLine) {
    Call().AnsiOn = false;
    // The 12th character, the first "e" of "three", ends the line, so "thre" is carried. The last
    // "e" is still waiting as a key and joins it in the next call.
    Type("one two three");
    EXPECT_EQ(InputLine(11, 0, 15, Overflow::CarryToNextLine), "one two ");
    // Takes the echo of the first line away, so the check below sees only the second.
    Caller();
    Type("s!\r");
    EXPECT_EQ(InputLine(11, 0, 15), "threes!");
    EXPECT_EQ(Caller(), "threes!\r\n");
    // Enter left nothing to carry.
    Type("\r");
    EXPECT_EQ(InputLine(11, 0, 15), "");
}

TEST_F(InputLineTest, AnOverflowThatIsNotCarriedDropsTheKeysTypedWithIt) {
    Call().AnsiOn = false;
    struct Case {
        const char* name;
        std::string burst;
        std::string line;
    } cases[] = {
        {"a word past the end", "Saint Petersburg Florida\rad", "Saint Petersburg "},
        {"a full line without a blank", "1234567\ry", "123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(c.burst);
        // The maximum is 5 for the digits and 20 for the words. With 20, "Saint Petersburg Flo"
        // fits and "r" is one too many. The line goes back to the last blank, and the rest of the
        // burst is thrown away, with its Enter and the keys after it.
        EXPECT_EQ(InputLine(c.burst[0] == '1' ? 5 : 20, 0, 15), c.line);
        // The next prompt reads only what is typed after it.
        Type("q");
        // Were anything of the burst left, it would come before this "q".
        EXPECT_EQ(ReadKey(), 'q');
        Type("x\r");
        EXPECT_EQ(InputLine(20, 0, 15), "x");
    }
    // A line ended by Enter keeps the keys typed ahead.
    Type("ab\rc");
    EXPECT_EQ(InputLine(20, 0, 15), "ab");
    EXPECT_EQ(ReadKey(), 'c');
}

TEST_F(KitTest, APurgeDropsWhatWasTypedAheadAndKeepsWhatComesAfter) {
    Call().AnsiOn = false;
    struct Case {
        const char* name;
        std::string before; // typed, partly read, before the purge
        std::string after;  // typed after it
        char key;           // the next key read
    } cases[] = {
        {"keys already parsed and keys still in the pipe", "abc\r\x1b[A", "q", 'q'},
        {"an escape sequence cut by the purge is still read whole", "x\x1b[", "1;5Cq", 'q'},
        {"the line feed of an Enter read before it is no second Enter", "line\r", "\nz", 'z'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(c.before);
        EXPECT_NE(ReadKey(), '\0'); // one key taken, so the parser holds the rest or a state
        PurgeInput();
        Type(c.after);
        EXPECT_EQ(ReadKey(), c.key);
    }
    // A word carried over from a full line is dropped too.
    Type("one two three");
    EXPECT_EQ(InputLine(11, 0, 15, Overflow::CarryToNextLine), "one two ");
    PurgeInput();
    Type("x\r");
    EXPECT_EQ(InputLine(11, 0, 15), "x");
    // Nothing typed ahead: the purge waits for nothing and takes nothing.
    PurgeInput();
    Type("k");
    EXPECT_EQ(ReadKey(), 'k');
}

TEST_F(KitTest, TheSysopsCtrlCTypedAheadOfAPurgeStillEnds) {
    StartKit(/*local=*/true);
    Type("ab\x03");
    EXPECT_EQ(EndStatus([] { PurgeInput(); }), 255);
}

TEST_F(KitTest, InputLineEchoesInItsColour) {
    Type("a\r");
    EXPECT_EQ(InputLine(5, 0, 20), "a");
    EXPECT_EQ(Caller(), "\x1b[0;0;37;40ma\r\n") << "colour 16 or more is light grey";
    Type("b\r");
    EXPECT_EQ(InputLine(5, 0, 14), "b");
    // 14 is 8 + 6: the 8 gives the bright attribute 1, and 6 is yellow, which ANSI numbers 33.
    EXPECT_EQ(Caller(), "\x1b[0;1;33;40mb\r\n");
}

} // namespace
