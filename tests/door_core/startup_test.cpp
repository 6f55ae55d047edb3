// The door's command line, node rule, DESQview text and nuke right.
#include <gtest/gtest.h>

#include "door/door.h"

namespace {

// Runs the door's parsing and rights functions on small tables of cases and compares what they
// leave or return. Parse gives every case a fresh DoorState, but the RIP switch lives in the
// shared doorkit::Call(), so Parse clears it first; otherwise one case would carry over into the
// next. The nuke and sysop tests take their own call record from CallOf and leave the shared one
// alone. Most loops stream the input of a case into the failure message, since the line number is
// the same for the whole table.
DoorState Parse(std::vector<std::string> parameters) {
    DoorState door;
    doorkit::Call().RipOn = false;
    ParseCommandLine(parameters, door);
    return door;
}

// The value counts when its whole text is a number that fits 16 signed bits: 32767 is taken, 32768
// gives none. An unusable value has to end as none and not as 0, because a minimum of 0 admits a
// caller of any level.
TEST(ParseCommandLine, NukeLevel) {
    struct Case {
        const char* parameter;
        std::optional<int> level; // none: only the sysop may nuke
    };
    for (Case c :
         {Case{"/S=50", 50}, Case{"/s=50", 50}, Case{"/S=  7", 7}, Case{"/S=abc", {}},
          Case{"/S=12x", {}}, Case{"/S=", {}}, Case{"/S", {}}, Case{"/S=-5", -5},
          Case{"/S=65535", {}}, Case{"/S=99999", {}}, Case{"/S=32767", 32767}, Case{"/S=32768", {}},
          Case{"/S=-32768", -32768}, Case{"/S=000000000050", 50}, Case{"/S:30", 30},
          Case{"/S=0", 0}, Case{"-S=100", 100}, Case{"-s=abc", {}}, Case{"S=100", {}},
          // The = left out: the level typed, never its last digits ("00", everyone).
          Case{"/S100", 100}, Case{"-S100", 100}, Case{"/S5", 5}, Case{"/S1x", {}}}) {
        // Both sides are optionals, so a level of 0 where none is expected fails here.
        EXPECT_EQ(Parse({c.parameter}).MinNukeLevel, c.level) << c.parameter;
    }
    // Parameters are taken from left to right, and the later level replaces the earlier one.
    EXPECT_EQ(Parse({"/S=10", "/S=20"}).MinNukeLevel, 20);
    EXPECT_EQ(Parse({"/S=10", "/S=x"}).MinNukeLevel, std::nullopt) << "the last one counts";
}

// The switch letter matches in either case, but its value is kept as typed, because file names on
// Linux differ by case.
TEST(ParseCommandLine, ListingNameKeepsItsCase) {
    DoorState door = Parse({"/l=/srv/Lists/Bbs"});
    EXPECT_TRUE(door.ListingNameGiven);
    EXPECT_EQ(door.ListingBaseName, "/srv/Lists/Bbs");
    // An empty name still counts as given, so callers must ask ListingNameGiven and not test the
    // name for emptiness.
    door = Parse({"/L="});
    EXPECT_TRUE(door.ListingNameGiven);
    EXPECT_EQ(door.ListingBaseName, "");
    EXPECT_FALSE(Parse({"L=x"}).ListingNameGiven);
    door = Parse({"-L=/srv/Lists/Dash"});
    EXPECT_EQ(door.ListingBaseName, "/srv/Lists/Dash");
}

// A bare /R works like /R-: RIP off and no detection. Without the switch RIP is off too, but
// detection stays allowed. An unknown ending such as /Rx leaves an earlier /R+ in force.
TEST(ParseCommandLine, RipOptions) {
    struct Case {
        std::vector<std::string> parameters;
        bool ripOn;
        bool detection;
    };
    for (const Case& c :
         {Case{{}, false, true}, Case{{"/R+"}, true, false}, Case{{"/r-"}, false, false},
          Case{{"/R"}, false, false}, Case{{"-R+"}, true, false}, Case{{"-r-"}, false, false},
          Case{{"/R+", "/R-"}, false, false}, Case{{"/R+", "/Rx"}, true, false}}) {
        DoorState door = Parse(c.parameters);
        EXPECT_EQ(doorkit::Call().RipOn, c.ripOn) << testing::PrintToString(c.parameters);
        EXPECT_EQ(door.RipDetectionAllowed, c.detection) << testing::PrintToString(c.parameters);
    }
}

TEST(ParseCommandLine, UsageAndDefaults) {
    EXPECT_TRUE(Parse({"/?"}).UsageWanted);
    EXPECT_TRUE(Parse({"-?"}).UsageWanted);
    // The request for usage holds wherever it stands among the other parameters.
    EXPECT_TRUE(Parse({"/S=1", "/?", "/L=x"}).UsageWanted);
    // Unknown words and switches are passed over and leave the defaults in place.
    DoorState door = Parse({"hello", "/X=1"});
    EXPECT_FALSE(door.UsageWanted);
    EXPECT_EQ(door.NodeNumber, "001");
    EXPECT_EQ(door.MinNukeLevel, std::nullopt);
    EXPECT_EQ(Parse({"-n=7"}).NodeNumber, "007");
}

// Short nodes are filled with zeros to three places and surplus leading zeros go: 5 and 0005 both
// give 005, 01000 gives 1000. Eight characters are still taken, nine are refused, and a refusal is
// an empty string. Dots, slashes and blanks are refused as well, so they cannot get into the node
// text.
TEST(NodeFromParameter, TakesTheWholeNodeOfLettersOrDigitsInAtLeastThreePlaces) {
    struct Case {
        const char* parameter;
        const char* node;
    };
    for (Case c : {Case{"/N=5", "005"}, Case{"/N5", "005"}, Case{"/N:5", "005"},
                   Case{"/N=42", "042"}, Case{"/N=123", "123"}, Case{"/N=999", "999"},
                   Case{"/N=1000", "1000"}, Case{"/N=1009", "1009"}, Case{"/N=9999", "9999"},
                   Case{"/N=0005", "005"}, Case{"/N=01000", "1000"}, Case{"/N=A1", "0A1"},
                   Case{"/N=NODE1234", "NODE1234"}, Case{"/N=123456789", ""}, Case{"/N=", ""},
                   Case{"/N", ""}, Case{"/N=../", ""}, Case{"/N=1.2", ""}, Case{"/N= 1", ""}}) {
        EXPECT_EQ(NodeFromParameter(c.parameter), c.node) << c.parameter;
    }
    DoorState door = Parse({"/n=7"});
    EXPECT_EQ(door.NodeNumber, "007");
    // A node other than the default 001 shows that a refused parameter keeps the old value instead
    // of resetting it. Parse would start from a new state, so the parser is called directly.
    door.NodeNumber = "002";
    ParseCommandLine({"/N=x/y"}, door);
    EXPECT_EQ(door.NodeNumber, "002");
}

TEST(DesqviewText, VersionWithTwoDecimals) {
    // The minor byte is printed in decimal and filled to two digits: 0x2A gives 42, 5 gives 05.
    EXPECT_EQ(DesqviewText(true, 0x02, 0x2A), "DesqView version 2.42 detected.");
    EXPECT_EQ(DesqviewText(true, 2, 5), "DesqView version 2.05 detected.");
    EXPECT_EQ(DesqviewText(true, 10, 0), "DesqView version 10.00 detected.");
    EXPECT_EQ(DesqviewText(false, 2, 42), "Desqview not detected...");
}

doorkit::CallData CallOf(std::uint16_t level, std::string caller, std::string sysop,
                         std::optional<std::uint16_t> sysopLevel = {}) {
    doorkit::CallData call;
    call.SecurityLevel = level;
    call.CallerName = std::move(caller);
    call.SysopName = std::move(sysop);
    call.SysopLevel = sysopLevel;
    return call;
}

// The caller's level keeps its unsigned value while the minimum may be negative: 65535 meets a
// minimum of 32767, which it would not if it were read as -1. The sysop gets in by name below the
// minimum, and that name must match in case.
TEST(CallerMayNuke, LevelsCompareSignedAndTheSysopAlwaysMay) {
    struct Case {
        std::uint16_t level;
        std::optional<std::int16_t> minimum;
        const char* caller;
        bool may;
    };
    for (Case c : {Case{99, 100, "Alice Archer", false}, Case{100, 100, "Alice Archer", true},
                   Case{1, 100, "Sysop Quill", true}, Case{1, 100, "SYSOP QUILL", false},
                   Case{0, 0, "Alice Archer", true}, Case{0, -5, "Alice Archer", true},
                   Case{65535, -1, "Alice Archer", true}, Case{65535, 32767, "Alice Archer", true},
                   Case{32766, 32767, "Alice Archer", false},
                   // No usable /S=: the sysop alone, whatever the level.
                   Case{65535, {}, "Alice Archer", false}, Case{0, {}, "Alice Archer", false},
                   Case{1, {}, "Sysop Quill", true}}) {
        EXPECT_EQ(CallerMayNuke(CallOf(c.level, c.caller, "Sysop Quill"), c.minimum), c.may)
            << c.level << " " << c.minimum.value_or(99999) << " " << c.caller;
    }
    // No sysop name (DOOR32.SYS names none): nobody is the sysop by name, not even a caller
    // with no name; the level still counts.
    EXPECT_FALSE(CallerMayNuke(CallOf(1, "", ""), 100));
    // Two empty names are equal as text, so the sysop test has to rule out the empty name itself.
    EXPECT_FALSE(CallerIsSysop(CallOf(1, "", "")));
    EXPECT_TRUE(CallerMayNuke(CallOf(100, "", ""), 100));
}

// Without a sysop level the name is enough. With one, the level must reach it too: 254 fails
// against 255, and 65535 passes. A set level of 0 is a real limit that level 0 meets.
TEST(CallerIsSysop, TheSysopsNameNeedsTheSysopsLevelWhenOneIsSet) {
    struct Case {
        std::uint16_t level;
        std::optional<std::uint16_t> sysopLevel;
        bool sysop;
    };
    for (Case c : {Case{10, {}, true}, Case{10, 255, false}, Case{254, 255, false},
                   Case{255, 255, true}, Case{65535, 255, true}, Case{0, 0, true}}) {
        doorkit::CallData call = CallOf(c.level, "Sam Quill", "Sam Quill", c.sysopLevel);
        EXPECT_EQ(CallerIsSysop(call), c.sysop) << c.level << " " << c.sysopLevel.value_or(0);
        // With no minimum level, the nuke right rests on the sysop test alone, so both answers
        // must agree.
        EXPECT_EQ(CallerMayNuke(call, {}), c.sysop);
    }
}

// Pages hold 15 entries and start at 1, 16, 31 and so on. A top past the end falls back to the
// start of the page with the last entry: 29 entries give 28 / 15 = 1, so 1 * 15 + 1 = 16. A top of
// 0 becomes 1.
TEST(PageTopWithin, PastTheEndGoesToTheLastPage) {
    struct Case {
        long pageTop, count, shown;
    };
    for (Case c : {Case{1, 16, 1}, Case{16, 16, 16}, Case{16, 15, 1}, Case{31, 29, 16},
                   Case{46, 30, 16}, Case{46, 31, 31}, Case{0, 5, 1}}) {
        EXPECT_EQ(PageTopWithin(c.pageTop, c.count), c.shown) << c.pageTop << " of " << c.count;
    }
}

// Letters are kept in upper case and looked up in either.
TEST(CommandLetterSet, LettersInEitherCase) {
    CommandLetterSet letters{"AEQISH"};
    EXPECT_TRUE(letters.Has('a'));
    EXPECT_TRUE(letters.Has('Q'));
    EXPECT_FALSE(letters.Has('m'));
    // The second Add finds the letter already there, so the set holds one M and not two.
    letters.Add('m');
    letters.Add('M');
    EXPECT_EQ(letters.Letters, "AEQISHM");
    letters.Remove('a');
    EXPECT_FALSE(letters.Has('A'));
    EXPECT_FALSE(letters.Has('\r'));
}

} // namespace
