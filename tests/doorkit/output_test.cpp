// The exact bytes of the output services for ANSI and plain callers, what the local screen gets
// beside them, local-only messages, and the UTF-8 translation.
#include "kit_fixture.h"

namespace {

using namespace doorkit;
using kittest::KitTest;

// Kept as a separate string because a hex escape takes in every hex digit that follows: "\x1b7"
// would be one oversized character, while kEsc + "7" is two bytes.
const std::string kEsc = "\x1b";

TEST_F(KitTest, SetColorSendsTheColourSequenceOnlyToAnsiCallers) {
    struct Case {
        int background, foreground, blink;
        std::string bytes;
    };
    // The low three bits of a colour choose the hue, with red and blue swapped between the two
    // numberings, and 8 in the foreground means bright: 14 is 8 + 6, giving 1 and 33. Without
    // blink the sequence opens with 0 and then the brightness; with blink the brightness comes
    // first and then 5, so 12 blinking is 1;5;31.
    const Case cases[] = {
        {0, 7, 0, kEsc + "[0;0;37;40m"},  {1, 14, 0, kEsc + "[0;1;33;44m"},
        {4, 15, 0, kEsc + "[0;1;37;41m"}, {0, 0, 0, kEsc + "[0;0;30;40m"},
        {0, 12, 1, kEsc + "[1;5;31;40m"}, {2, 3, 1, kEsc + "[0;5;36;42m"},
        {6, 5, 0, kEsc + "[0;0;35;43m"},  {9, 9, 0, kEsc + "[0;1;34;44m"}, // background 9 is 1
    };
    for (const Case& c : cases) {
        // Switched on again because the previous round left it off.
        Call().AnsiOn = true;
        SetColor(c.background, c.foreground, c.blink);
        EXPECT_EQ(Caller(), c.bytes) << c.background << "/" << c.foreground << "/" << c.blink;
        // Caller and Local empty their pipes, so an expectation sees just the bytes sent since the
        // last read.
        EXPECT_EQ(Local(), c.bytes);
        Call().AnsiOn = false;
        SetColor(c.background, c.foreground, c.blink);
        EXPECT_EQ(Caller(), "");
        EXPECT_EQ(Local(), c.bytes) << "the local screen shows colours for every caller";
    }
}

TEST_F(KitTest, WriteLineEndsTheColourWithTheText) {
    WriteLine(1, 15, 0, "Hi");
    // The line end is sent in black on black, so that the blue background does not run on into the
    // new line; then the text colour is restored.
    EXPECT_EQ(Caller(), kEsc + "[0;1;37;44mHi" + kEsc + "[0;0;30;40m\r\n" + kEsc + "[0;1;37;44m");
    Call().AnsiOn = false;
    WriteLine(1, 15, 0, "Hi");
    WriteText(0, 3, 0, "x");
    NewLine();
    EXPECT_EQ(Caller(), "Hi\r\nx\r\n");
}

TEST_F(KitTest, MoveCursorOnlyForAnsiCallersAndOnTheScreen) {
    struct Case {
        int row, column;
        std::string bytes;
    };
    // 25,80 is the last valid cell. Positions outside the screen send nothing; they are not
    // clamped to the edge.
    const Case cases[] = {
        {1, 1, kEsc + "[1;1H"},
        {5, 27, kEsc + "[5;27H"},
        {25, 80, kEsc + "[25;80H"},
        {26, 1, ""},
        {1, 81, ""},
        {0, 5, ""},
    };
    for (const Case& c : cases) {
        MoveCursor(c.row, c.column);
        EXPECT_EQ(Caller(), c.bytes) << c.row << "," << c.column;
    }
    // Throws away the moves from the loop, so that the last expectation sees one move alone.
    Local();
    Call().AnsiOn = false;
    MoveCursor(5, 27);
    EXPECT_EQ(Caller(), "");
    EXPECT_EQ(Local(), kEsc + "[5;27H") << "the local cursor moves for every caller";
}

TEST_F(KitTest, ClearScreenClearsAnsiCallersAlsoWhereAFormFeedIsALineFeed) {
    const std::string clear = kEsc + "[0;0;37;40m" + kEsc + "[2J" + kEsc + "[H";
    ClearScreen();
    EXPECT_EQ(Caller(), clear);
    Call().AnsiOn = false;
    ClearScreen();
    EXPECT_EQ(Caller(), "\f");
    // With the status line on, an ANSI caller gets the form feed ahead of the clear sequence; a
    // plain caller gets the lone form feed either way.
    Config().StatusLineOn = true;
    ClearScreen();
    EXPECT_EQ(Caller(), "\f");
    Call().AnsiOn = true;
    ClearScreen();
    EXPECT_EQ(Caller(), "\f" + clear) << "a BBS terminal clears on the form feed already";
    // The local text area is cleared in light grey on black, the cursor at the top left.
    std::string local = Local();
    EXPECT_NE(local.find(kEsc + "[0;0;37;40m" + kEsc + "[2J" + kEsc + "[H"), std::string::npos);
    // Attribute 7 is foreground 7 on background 0.
    EXPECT_EQ(LocalTextAttribute(), 7);
}

TEST_F(KitTest, TextPassesUnchangedToTheCallerAndAFormFeedClearsTheLocalScreen) {
    WriteText(0, 7, 0, "a\x1b[1mb\x80\f");
    std::string caller = Caller();
    // The text is eight bytes long; comparing the tail skips the colour sequence in front of it.
    EXPECT_EQ(caller.substr(caller.size() - 8), "a\x1b[1mb\x80\f");
    std::string local = Local();
    EXPECT_NE(local.find("a\x1b[1mb\x80" + kEsc + "[2J" + kEsc + "[H"), std::string::npos);
}

TEST_F(KitTest, LocalOnlyMessagesNeverReachARemoteCaller) {
    WriteLocal("Fossil Active");
    WriteLocalLine("!");
    SetLocalColor(0, 14);
    ClearLocalScreen();
    EXPECT_EQ(Caller(), "");
    // "Fossil Active!" is 14 characters, 16 with CR LF. The colour and clear sequences that follow
    // are left out of the comparison.
    EXPECT_EQ(Local().substr(0, 16), "Fossil Active!\r\n");
}

TEST_F(KitTest, LocalModeWritesOnceToTheTerminal) {
    // Replaces the remote link from SetUp. In local mode the fixture passes no local screen, so
    // whatever is written lands in the caller pipe.
    StartKit(/*local=*/true);
    Call().AnsiOn = false;
    WriteText(0, 7, 0, "x");
    WriteLocal("y");
    MoveCursor(2, 3);
    // Colours and cursor moves reach the terminal even for a plain caller: it is the local screen.
    EXPECT_EQ(Caller(), kEsc + "[0;0;37;40mxy" + kEsc + "[2;3H");
}

TEST_F(KitTest, Utf8CallersGetCodePage437AsUtf8) {
    StartKit(false, /*utf8=*/true);
    Call().AnsiOn = false;
    WriteText(0, 7, 0, "\xc9\xcd\xbb \x82t\x82");
    EXPECT_EQ(Caller(), "\u2554\u2550\u2557 \u00e9t\u00e9");
    // The local screen follows the locale, which the fixture leaves unset: bytes as they are.
    EXPECT_EQ(Local(), kEsc + "[0;0;37;40m\xc9\xcd\xbb \x82t\x82");
}

TEST_F(KitTest, StatusLineDrawsOnRows24And25OfTheLocalScreenOnly) {
    Config().ProgramName = "QUILLARD v3.30";
    Call().CallerName = "John Smith";
    Config().StatusLineOn = true;
    UpdateStatusLine();
    EXPECT_EQ(Caller(), "");
    std::string local = Local();
    // Limits scrolling to rows 1 to 23, so that running text cannot push the status line off rows
    // 24 and 25.
    EXPECT_NE(local.find(kEsc + "[1;23r"), std::string::npos);
    EXPECT_NE(local.find(kEsc + "[24;1H"), std::string::npos);
    EXPECT_NE(local.find("John Smith"), std::string::npos);
    EXPECT_NE(local.find("QUILLARD v3.30"), std::string::npos);
    // ESC 7 saves the cursor and ESC 8 restores it. Drawing has to begin and end with them, or the
    // next text would continue inside the status line.
    EXPECT_EQ(local.substr(0, 2), kEsc + "7");
    EXPECT_EQ(local.substr(local.size() - 2), kEsc + "8");
    Config().StatusLineOn = false;
    UpdateStatusLine();
    // Switching the line off has to give the whole screen back to scrolling.
    EXPECT_NE(Local().find(kEsc + "[r"), std::string::npos);
}

} // namespace
