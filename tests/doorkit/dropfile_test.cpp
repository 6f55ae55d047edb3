// The drop file becomes the call data: DORINFO1.DEF, the node's DORINFO<x>.DEF, DOOR32.SYS and
// DOOR.SYS, found by DOORKIT_DROPFILE or the search of the directory; names in word capitals with
// the code page 437 letters, the same for one caller from every kind; the port, the graphics, the
// node, the sysop and BBS names with their settings; and the ends with code 4 that name the file
// and the line.
#include "kit_fixture.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

namespace {

using namespace doorkit;
using kittest::KitTest;

// Each test gets its own directory of drop files. Write puts a file there, Read passes one through
// GetDorinfo so that the test can look at Call(), and Fault does the same for a file or setting
// that must end the door, giving back the exit status and the log text.
class DropFileTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // The process id keeps two test programs running at once out of each other's directory.
        // Tests of one process use the same path in turn, so what TearDown leaves behind would be
        // found by the next test.
        dir_ =
            std::filesystem::temp_directory_path() / ("doorkit_drop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        KitTest::TearDown();
    }
    // Returns the full path of the file written. The line end follows every line, the last one
    // too, and an empty list of lines gives a file of no bytes. A second call with the same name
    // replaces the file.
    std::string Write(const std::string& name, const std::vector<std::string>& lines,
                      const std::string& end = "\r\n") {
        // Binary mode keeps the line ends exactly as the test passes them, so CR LF and a lone LF
        // can both be tried.
        std::ofstream file(dir_ / name, std::ios::binary);
        for (const std::string& line : lines) file << line << end;
        // The stream closes as the function returns, so the lines are on disk before the caller
        // uses the path.
        return (dir_ / name).string();
    }
    // Writes the lines with CR LF and reads them as the drop file DOORKIT_DROPFILE names.
    void Read(const std::vector<std::string>& lines, const std::string& name = "DORINFO1.DEF",
              const std::string& end = "\r\n") {
        ::setenv("DOORKIT_DROPFILE", Write(name, lines, end).c_str(), 1);
        // The directory can be empty because the setting names the file by its full path. The node
        // "002" is fixed here, and tests that look at Config().NodeNumber rely on it.
        GetDorinfo("002", "");
    }
    // The end a drop file gives: the exit status, and what the kit says for the log.
    std::pair<int, std::string> Fault(const std::vector<std::string>& lines,
                                      const std::string& name) {
        StartKit();
        ::setenv("DOORKIT_DROPFILE", Write(name, lines).c_str(), 1);
        // GetDorinfo is expected to end the door here instead of returning. The detail is read
        // only afterwards, because the ending is what fills it in.
        int status = EndStatus([] { GetDorinfo("001", ""); });
        return {status, Ending().Detail};
    }
    // Joins the directory and the name as Write does, so an expected message can hold the path
    // letter for letter.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

const std::vector<std::string> kTypical = {"  The Quill Board  ",
                                           "JANE",
                                           "DOE",
                                           "COM2",
                                           "14400 BAUD,N,8,1",
                                           " 0",
                                           "JOHN",
                                           "SMITH-JONES ",
                                           "Springfield, IL",
                                           "1",
                                           "100",
                                           "45",
                                           "-1"};

TEST_F(DropFileTest, ATypicalDropFile) {
    Call().RipOn = true; // set by the door's /R+ before the drop file is read
    Read(kTypical);
    const CallData& call = Call();
    // The BBS name is put wholly in capitals, whereas the people's names below get word capitals.
    EXPECT_EQ(call.BbsName, "THE QUILL BOARD");
    EXPECT_EQ(call.SysopName, "Jane Doe");
    // A hyphen starts a new word, so "SMITH-JONES " becomes "Smith-Jones", with the trailing blank
    // gone.
    EXPECT_EQ(call.CallerName, "John Smith-Jones");
    EXPECT_EQ(call.CallerLocation, "Springfield, IL");
    EXPECT_FALSE(call.LocalMode);
    // Ports count from zero, so COM2 is 1.
    EXPECT_EQ(call.PortNumber, 1);
    EXPECT_EQ(call.SpeedText, "14400 BAUD,N,8,1");
    EXPECT_TRUE(call.AnsiOn);
    EXPECT_TRUE(call.RipOn) << "GetDorinfo leaves RipOn to the door";
    EXPECT_EQ(call.SecurityLevel, 100);
    EXPECT_EQ(call.MinutesLeft, 45);
    // The node number is the argument Read passes; DORINFO1.DEF does not change it.
    EXPECT_EQ(Config().NodeNumber, "002");
}

TEST_F(DropFileTest, PortAndGraphicsLines) {
    struct Case {
        std::string port, graphics;
        bool local;
        int portNumber;
        bool ansi;
    };
    // The port is the COM number less one: COM1 gives 0 and com12 gives 11, so more than one digit
    // and small letters must work. COM0 means a local caller, and its port is then -1.
    const Case cases[] = {
        {"COM0", "0", true, -1, false}, {"COM1", "1", false, 0, true},
        {"COM2", "2", false, 1, true},  {"com12", "0", false, 11, false},
        {" COM0 ", "", true, -1, true}, // any value other than "0" is ANSI, even an empty one
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no changed line carries over into the next one.
        std::vector<std::string> lines = kTypical;
        lines[3] = c.port;
        lines[9] = c.graphics;
        Read(lines);
        EXPECT_EQ(Call().LocalMode, c.local) << c.port;
        EXPECT_EQ(Call().PortNumber, c.portNumber) << c.port;
        EXPECT_EQ(Call().AnsiOn, c.ansi) << "graphics \"" << c.graphics << "\"";
    }
}

TEST_F(DropFileTest, NamesInWordCapitalsWithCodePage437Letters) {
    struct Case {
        std::string first, last, name;
    };
    // A hyphen starts a new word but an apostrophe does not, hence "O'neil". An empty last name
    // leaves no blank at the end. The last case shows the cut at 35 characters: 30 letters, the
    // blank and 4 of the 10 B's. Some strings are split because a hex escape takes in every hex
    // digit that follows, and "\x81ber" would swallow the b and the e.
    const Case cases[] = {
        {"JOHN", "SMITH", "John Smith"},
        {"mary-ann", "o'neil", "Mary-Ann O'neil"},
        {"ALONE", "", "Alone"},
        // E acute, A ring and U umlaut capitals lower-cased inside a word...
        {"REN\x90",
         "\x8f"
         "NGSTR\x99M",
         "Ren\x82 \x8f"
         "ngstr\x94m"},
        // ...and the small forms upper-cased at the start of a word.
        {"\x82mile",
         "\x81"
         "ber",
         "\x90mile \x9a"
         "ber"},
        {"\x80\x8e\x92\xa5", "x", "\x80\x84\x91\xa4 X"},
        {std::string(30, 'A'), "BBBBBBBBBB", "A" + std::string(29, 'a') + " Bbbb"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = kTypical;
        lines[6] = c.first;
        lines[7] = c.last;
        // The sysop's lines get the same pair, so one expected name checks both fields.
        lines[1] = c.first;
        lines[2] = c.last;
        Read(lines);
        EXPECT_EQ(Call().CallerName, c.name) << c.first << " " << c.last;
        EXPECT_EQ(Call().SysopName, c.name);
    }
}

TEST_F(DropFileTest, OverlongLinesAreCutAndNumbersKeepTheirRange) {
    std::vector<std::string> lines = kTypical;
    // The speed text is cut at 35 characters, so 5 of these 40 digits are dropped.
    lines[4] = std::string(40, '9');
    lines[8] = std::string(1000, 'c');
    // Twenty nines are more than 64 bits can hold. The test asks only that the minutes stay above
    // zero, since a wrapped value could leave the caller with no time or a negative one.
    lines[11] = "99999999999999999999";
    Read(lines, "DORINFO1.DEF", "\n");
    EXPECT_EQ(Call().SpeedText.size(), 35u);
    EXPECT_EQ(Call().CallerLocation.size(), 255u) << "a line is read up to 255 characters";
    EXPECT_GT(Call().MinutesLeft, 0);

    // 65537 is 65536 + 1, so the low 16 bits leave 1.
    lines[10] = "65537";
    Read(lines);
    EXPECT_EQ(Call().SecurityLevel, 1) << "the low 16 bits";
}

TEST_F(DropFileTest, AMissingDropFileEndsWithCode4ThroughTheHook) {
    std::vector<int> codes;
    // The hook records the code it finds in Ending(). The single 4 expected below shows both that
    // the code is set before the hook runs and that the hook runs once.
    Config().ExitHook = [&] { codes.push_back(Ending().Code); };
    ::setenv("DOORKIT_DROPFILE", (dir_ / "NONE.DEF").c_str(), 1);
    EXPECT_EQ(EndStatus([] { GetDorinfo("001", ""); }), 4);
    EXPECT_EQ(codes, std::vector<int>{4});
    EXPECT_EQ(Ending().Detail, "looked for DOORKIT_DROPFILE " + Path("NONE.DEF"));
}

// DOOR32.SYS of a telnet caller, and DOOR.SYS with all 52 lines: the same caller as kTypical.
const std::vector<std::string> kDoor32 = {
    "2",  "7", "38400", "Mystic BBS v1.12", "42", "john smith-jones", "Johnny", "100",
    "45", "1", "5"};

// Builds the 52 lines as "0" and then fills in the ones the tests look at. Each call returns a new
// vector, so a test may change its own freely. Indexes are line numbers less one: [3] node, [9]
// caller, [14] security level, [18] minutes, [19] graphics, [34] sysop, [35] alias.
std::vector<std::string> DoorSys() {
    std::vector<std::string> lines(52, "0");
    lines[0] = "COM1:";
    lines[1] = "38400";
    lines[2] = "8";
    lines[3] = "3";
    lines[9] = "JOHN SMITH-JONES";
    lines[10] = "Springfield, IL";
    lines[14] = "100";
    lines[18] = "45";
    lines[19] = "GR";
    lines[34] = "JANE DOE";
    lines[35] = "Johnny";
    return lines;
}

TEST_F(DropFileTest, Door32AndDoorSys) {
    Read(kDoor32, "DOOR32.SYS");
    CallData call = Call();
    EXPECT_EQ(call.CallerName, "John Smith-Jones");
    EXPECT_EQ(call.CallerLocation, "");
    EXPECT_EQ(call.SysopName, "") << "DOOR32.SYS names no sysop";
    EXPECT_EQ(call.BbsName, "MYSTIC BBS V1.12") << "the software's name without DOORKIT_BBSNAME";
    EXPECT_FALSE(call.LocalMode);
    EXPECT_EQ(call.PortNumber, 0);
    EXPECT_EQ(call.SpeedText, "38400");
    EXPECT_EQ(call.SecurityLevel, 100);
    EXPECT_EQ(call.MinutesLeft, 45);
    EXPECT_TRUE(call.AnsiOn);
    EXPECT_EQ(call.Node, 5);
    EXPECT_EQ(Config().NodeNumber, "002") << "the node the door passes stands";

    Read(DoorSys(), "DOOR.SYS", "\n");
    call = Call();
    EXPECT_EQ(call.CallerName, "John Smith-Jones");
    EXPECT_EQ(call.CallerLocation, "Springfield, IL");
    EXPECT_EQ(call.SysopName, "Jane Doe");
    // With no name from the file and no DOORKIT_BBSNAME, the BBS name falls back to this fixed
    // text.
    EXPECT_EQ(call.BbsName, "THE BBS");
    EXPECT_FALSE(call.LocalMode);
    // "COM1:" is port 0, so the colon after the number does no harm.
    EXPECT_EQ(call.PortNumber, 0);
    EXPECT_EQ(call.SpeedText, "38400");
    EXPECT_EQ(call.SecurityLevel, 100);
    EXPECT_EQ(call.MinutesLeft, 45);
    EXPECT_TRUE(call.AnsiOn);
    EXPECT_EQ(call.Node, 3);

    // Long lines: names cut at 35, other lines read up to 255 characters.
    std::vector<std::string> longLines = DoorSys();
    // The 35 characters are used up before the blank, so the "b" is lost and the name is one word:
    // a capital and 34 small letters.
    longLines[9] = std::string(300, 'a') + " b";
    longLines[10] = std::string(1000, 'c');
    Read(longLines, "DOOR.SYS", "\n");
    EXPECT_EQ(Call().CallerName, "A" + std::string(34, 'a'));
    EXPECT_EQ(Call().CallerLocation.size(), 255u);
    std::vector<std::string> longDoor32 = kDoor32;
    longDoor32[3] = std::string(400, 's');
    longDoor32[5] = "x " + std::string(400, 'Y');
    Read(longDoor32, "DOOR32.SYS", "\n");
    // "X Y" is 3 characters and 32 more make 35. The BBS name below is not held to that limit;
    // only the 255 characters of a line cut it.
    EXPECT_EQ(Call().CallerName, "X Y" + std::string(32, 'y'));
    EXPECT_EQ(Call().BbsName, std::string(255, 'S'));

    // Many hosts write only the first 20 lines: no sysop then.
    std::vector<std::string> twenty = DoorSys();
    twenty.resize(20);
    twenty[0] = "COM0:";
    Read(twenty, "door.sys");
    EXPECT_TRUE(Call().LocalMode);
    EXPECT_EQ(Call().PortNumber, -1);
    EXPECT_EQ(Call().SysopName, "");
    EXPECT_EQ(Call().CallerName, "John Smith-Jones");
}

TEST_F(DropFileTest, OneCallerHasOneNameFromEveryKind) {
    struct Case {
        std::string first, last, full, name;
    };
    // In the second case the full name has two blanks inside and one at the end. Runs of blanks
    // shrink to one and "van" gets its capital, so the joined DORINFO lines and the single
    // full-name line come out alike.
    const Case cases[] = {
        {"JOHN", "SMITH-JONES", "JOHN SMITH-JONES", "John Smith-Jones"},
        {"Jean", "Claude van Damme", "Jean  Claude van Damme ", "Jean Claude Van Damme"},
        {"CHER", "", "Cher", "Cher"},
        {"REN\x90",
         "\x8f"
         "NGSTR\x99M",
         "REN\x90 \x8f"
         "NGSTR\x99M",
         "Ren\x82 \x8f"
         "ngstr\x94m"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> dorinfo = kTypical;
        dorinfo[6] = c.first;
        dorinfo[7] = c.last;
        Read(dorinfo);
        EXPECT_EQ(Call().CallerName, c.name) << "DORINFO1.DEF " << c.full;
        std::vector<std::string> door32 = kDoor32;
        door32[5] = c.full;
        Read(door32, "DOOR32.SYS");
        EXPECT_EQ(Call().CallerName, c.name) << "DOOR32.SYS " << c.full;
        std::vector<std::string> doorSys = DoorSys();
        doorSys[9] = c.full;
        doorSys[34] = c.full;
        Read(doorSys, "DOOR.SYS");
        EXPECT_EQ(Call().CallerName, c.name) << "DOOR.SYS " << c.full;
        EXPECT_EQ(Call().SysopName, c.name) << "DOOR.SYS line 35 " << c.full;
    }
    // Without a real name the alias is the caller's name.
    std::vector<std::string> door32 = kDoor32;
    door32[5] = "";
    Read(door32, "DOOR32.SYS");
    EXPECT_EQ(Call().CallerName, "Johnny");
    std::vector<std::string> doorSys = DoorSys();
    doorSys[9] = "";
    Read(doorSys, "DOOR.SYS");
    EXPECT_EQ(Call().CallerName, "Johnny");
}

TEST_F(DropFileTest, GraphicsOfEachKind) {
    struct Case {
        std::string emulation;
        bool ansi, rip;
    };
    // Emulations 1 to 4 turn ANSI on and only 3 reports RIP as well. 0 gives neither, and nor does
    // 5, a value past that range.
    for (const Case& c : {Case{"0", false, false}, Case{"1", true, false}, Case{"2", true, false},
                          Case{"3", true, true}, Case{"4", true, false}, Case{"5", false, false}}) {
        std::vector<std::string> lines = kDoor32;
        lines[9] = c.emulation;
        Read(lines, "DOOR32.SYS");
        EXPECT_EQ(Call().AnsiOn, c.ansi) << "DOOR32.SYS emulation " << c.emulation;
        EXPECT_EQ(Call().RipGraphics, c.rip) << "DOOR32.SYS emulation " << c.emulation;
        EXPECT_FALSE(Call().RipOn) << "RipOn stays the door's";
    }
    // Only GR, in capitals or small letters, turns ANSI on. The first pair spells out its type
    // because the element type of the list is deduced from it; the bare braces after it could not
    // supply one.
    for (const auto& [graphics, ansi] : {std::pair<std::string, bool>{"GR", true},
                                         {"NG", false},
                                         {"7E", false},
                                         {"gr", true},
                                         {"Gr", true}}) {
        std::vector<std::string> lines = DoorSys();
        lines[19] = graphics;
        Read(lines, "DOOR.SYS");
        EXPECT_EQ(Call().AnsiOn, ansi) << "DOOR.SYS graphics " << graphics;
        // RipGraphics is false for every graphics value tried here, unlike in DOOR32.SYS, where
        // emulation 3 sets it.
        EXPECT_FALSE(Call().RipGraphics);
    }
}

TEST_F(DropFileTest, SysopAndBbsNameSettings) {
    // A host that writes the caller's name on the sysop lines: DOORKIT_SYSOP puts it right.
    std::vector<std::string> lines = kTypical;
    lines[1] = "JOHN";
    lines[2] = "SMITH-JONES";
    ::setenv("DOORKIT_SYSOP", "  jane  doe ", 1);
    ::setenv("DOORKIT_BBSNAME", "Harbor Lights", 1);
    Read(lines);
    EXPECT_EQ(Call().SysopName, "Jane Doe");
    EXPECT_EQ(Call().BbsName, "THE QUILL BOARD") << "DORINFO line 1 comes first";
    lines[0] = "";
    Read(lines);
    EXPECT_EQ(Call().BbsName, "HARBOR LIGHTS");
    Read(kDoor32, "DOOR32.SYS");
    EXPECT_EQ(Call().SysopName, "Jane Doe");
    EXPECT_EQ(Call().BbsName, "HARBOR LIGHTS") << "the setting before the software's name";
    ::unsetenv("DOORKIT_SYSOP");
    ::unsetenv("DOORKIT_BBSNAME");
    std::vector<std::string> door32 = kDoor32;
    // With neither a setting nor a software name, DOOR32.SYS ends at the same fallback as
    // DOOR.SYS.
    door32[3] = "";
    Read(door32, "DOOR32.SYS");
    EXPECT_EQ(Call().BbsName, "THE BBS");
}

// What WWIV writes for a remote caller with 8 minutes left: comm type 0, the socket on line 2,
// the time left in seconds.
const std::vector<std::string> kWwivDoor32 = {
    "0", "4", "38400", "WWIV 5.9.0", "2", "Olga Wren", "OLGA WREN", "10", "480", "1", "1"};

TEST_F(DropFileTest, TheLinkAndTimeUnitSettings) {
    struct Case {
        const char* link;
        const char* unit;
        bool local;
        int port, minutes;
    };
    const Case cases[] = {
        {"", "", true, -1, 480},
        {"stdio", "seconds", false, 0, 8},
        {"Stdio", "SECONDS", false, 0, 8},
        {"local", "minutes", true, -1, 480},
    };
    for (const Case& c : cases) {
        ::setenv("DOORKIT_LINK", c.link, 1);
        ::setenv("DOORKIT_TIME_UNIT", c.unit, 1);
        Read(kWwivDoor32, "door32.sys");
        SCOPED_TRACE(std::string(c.link) + " " + c.unit);
        EXPECT_EQ(Call().LocalMode, c.local);
        EXPECT_EQ(Call().PortNumber, c.port);
        EXPECT_EQ(Call().MinutesLeft, c.minutes);
    }
    // Seconds are DOOR32.SYS's alone; DOORKIT_LINK overrides the port of every kind.
    ::setenv("DOORKIT_LINK", "local", 1);
    // The file says COM2, which would be a remote caller; the setting makes the call local all the
    // same.
    Read(kTypical);
    EXPECT_TRUE(Call().LocalMode);
    EXPECT_EQ(Call().MinutesLeft, 45);
    std::vector<std::string> local = kTypical;
    local[3] = "COM0";
    ::setenv("DOORKIT_LINK", "stdio", 1);
    // The other way round: COM0 in the file, but stdio makes the caller remote on port 0.
    Read(local);
    EXPECT_FALSE(Call().LocalMode);
    EXPECT_EQ(Call().PortNumber, 0);
}

TEST_F(DropFileTest, LinkSettingsTheDoorCannotFollowEndWithCode4) {
    const std::string door32 = Path("door32.sys");
    std::vector<std::string> closedHandle = kWwivDoor32;
    closedHandle[1] = "987";
    struct Case {
        const char* link;
        const char* unit;
        std::vector<std::string> lines;
        // The whole message is compared here, because a wrong setting is reported by the setting's
        // name alone, without the path of the drop file.
        std::string name, says;
    };
    const Case cases[] = {
        {"sockets", "", kWwivDoor32, "door32.sys",
         "DOORKIT_LINK holds \"sockets\", not stdio, socket or local"},
        {"", "secs", kWwivDoor32, "door32.sys",
         "DOORKIT_TIME_UNIT holds \"secs\", not seconds or minutes"},
        {"socket", "", closedHandle, "door32.sys",
         door32 + " line 2 (comm or socket handle) holds 987, not a socket of the door's, as "
                  "DOORKIT_LINK=socket needs"},
        {"socket", "", kTypical, "DORINFO1.DEF",
         Path("DORINFO1.DEF") + " is no DOOR32.SYS, whose line 2 DOORKIT_LINK=socket takes"},
    };
    for (const Case& c : cases) {
        ::setenv("DOORKIT_LINK", c.link, 1);
        ::setenv("DOORKIT_TIME_UNIT", c.unit, 1);
        auto [status, detail] = Fault(c.lines, c.name);
        EXPECT_EQ(status, 4) << c.says;
        EXPECT_EQ(detail, c.says);
    }
}

TEST_F(DropFileTest, TheAliasSettingNamesTheCallerByTheAliasLine) {
    // A caller who gave the sysop's name as his real name.
    std::vector<std::string> door32 = kDoor32;
    door32[5] = "Sam Quill";
    std::vector<std::string> doorSys = DoorSys();
    doorSys[9] = "SAM QUILL";
    std::vector<std::string> noAlias = DoorSys();
    noAlias[35] = "";
    struct Case {
        const char* setting;
        std::vector<std::string> lines;
        std::string name, caller;
    };
    // Capitals in the setting do not matter. With DORINFO1.DEF, which has no alias to offer, the
    // setting is passed over and is not a fault.
    const Case cases[] = {
        {"", door32, "DOOR32.SYS", "Sam Quill"},
        {"alias", door32, "DOOR32.SYS", "Johnny"},
        {"", doorSys, "DOOR.SYS", "Sam Quill"},
        {"ALIAS", doorSys, "DOOR.SYS", "Johnny"},
        {"alias", kTypical, "DORINFO1.DEF", "John Smith-Jones"}, // DORINFO has no alias line
    };
    for (const Case& c : cases) {
        ::setenv("DOORKIT_NAME", c.setting, 1);
        Read(c.lines, c.name);
        EXPECT_EQ(Call().CallerName, c.caller) << c.name << " " << c.setting;
    }
    std::vector<std::string> twenty = DoorSys();
    twenty.resize(20);
    ::setenv("DOORKIT_NAME", "alias", 1);
    EXPECT_EQ(Fault(twenty, "DOOR.SYS").second, Path("DOOR.SYS") + " line 36 (alias) is missing");
    // Asked for, an empty alias is no name: the real name would pass for the sysop's again.
    EXPECT_EQ(Fault(noAlias, "DOOR.SYS").second, Path("DOOR.SYS") + " line 36 (alias) is empty");
    std::vector<std::string> door32NoAlias = door32;
    door32NoAlias[6] = "";
    EXPECT_EQ(Fault(door32NoAlias, "DOOR32.SYS").second,
              Path("DOOR32.SYS") + " line 7 (alias) is empty");
    ::setenv("DOORKIT_NAME", "", 1);
    // An empty alias is a fault only while the setting asks for it; here the same file reads
    // without trouble.
    Read(noAlias, "DOOR.SYS");
    EXPECT_EQ(Call().CallerName, "John Smith-Jones") << "without the setting, the real name";
    ::setenv("DOORKIT_NAME", "alias", 1);
    ::setenv("DOORKIT_NAME", "handle", 1);
    EXPECT_EQ(Fault(kDoor32, "DOOR32.SYS").second, "DOORKIT_NAME holds \"handle\", not alias");
}

TEST_F(DropFileTest, TheSysopLevelSetting) {
    // An empty setting gives no level at all, which is not the same as level 0. Blanks around the
    // number are trimmed, and 65535 is the largest value 16 bits hold.
    for (const auto& [setting, level] :
         {std::pair<std::string, std::optional<std::uint16_t>>{"", std::nullopt},
          {"255", 255},
          {" 0 ", 0},
          {"65535", 65535}}) {
        ::setenv("DOORKIT_SYSOP_LEVEL", setting.c_str(), 1);
        Read(kTypical);
        EXPECT_EQ(Call().SysopLevel, level) << setting;
    }
    // A number out of range is refused, not wrapped: 65536 does not become 0. The security level
    // in the drop file is treated differently and keeps its low 16 bits. Trailing letters, as in
    // "12x", are refused too.
    for (const char* wrong : {"high", "65536", "-1", "12x", "999999999999"}) {
        ::setenv("DOORKIT_SYSOP_LEVEL", wrong, 1);
        EXPECT_EQ(Fault(kTypical, "DORINFO1.DEF").second, "DOORKIT_SYSOP_LEVEL holds \"" +
                                                              std::string(wrong) +
                                                              "\", not a level from 0 to 65535")
            << wrong;
    }
}

TEST_F(DropFileTest, TheKindFromTheNameElseFromTheContents) {
    std::vector<std::string> doorSys = DoorSys();
    // The caller's name is the same in every kind of file, so the sysop tells which kind was
    // recognised: none for DOOR32.SYS, this one for DOOR.SYS, Jane Doe for DORINFO.
    doorSys[34] = "From Doorsys";
    for (const auto& [name, lines, sysop] :
         {std::tuple<std::string, std::vector<std::string>, std::string>{"drop.txt", kDoor32, ""},
          {"drop.txt", doorSys, "From Doorsys"},
          {"drop.txt", kTypical, "Jane Doe"},
          {"Door32.Sys", kDoor32, ""},
          {"dorinfo5.def", kTypical, "Jane Doe"}}) {
        Read(lines, name);
        EXPECT_EQ(Call().CallerName, "John Smith-Jones") << name;
        EXPECT_EQ(Call().SysopName, sysop) << name;
    }
    // Call() still holds the last file of the loop, dorinfo5.def. The 5 comes from its name, as
    // Read passed node "002".
    EXPECT_EQ(Call().Node, 5) << "DORINFO5.DEF is node 5's";
    std::filesystem::remove(dir_ / "drop.txt");
    // A name that says DOOR.SYS wins over contents that look like DOOR32.SYS.
    EXPECT_EQ(Fault(kDoor32, "DOOR.SYS").second,
              Path("DOOR.SYS") + " line 4 (node number) holds \"Mystic BBS v1.12\", not a number");
}

TEST_F(DropFileTest, LinesTheDoorNeedsEndWithCode4NamingFileAndLine) {
    std::vector<std::string> twoLines(kTypical.begin(), kTypical.begin() + 2);
    std::vector<std::string> elevenLines(kTypical.begin(), kTypical.begin() + 11);
    std::vector<std::string> badMinutes = kTypical;
    badMinutes[11] = "lots";
    std::vector<std::string> emptySecurity = kTypical;
    // The value is trimmed before it is judged, so the message shows it as empty and not as a
    // blank.
    emptySecurity[10] = " ";
    std::vector<std::string> tenLines(kDoor32.begin(), kDoor32.begin() + 10);
    std::vector<std::string> commWord = kDoor32;
    commWord[0] = "telnet";
    std::vector<std::string> commThree = kDoor32;
    commThree[0] = "3";
    std::vector<std::string> controlBytes = kDoor32;
    // The escape byte appears as "?" in the expected message, so a control byte from the drop file
    // does not get into the log as it is.
    controlBytes[8] = "4\x1b[2J";
    std::vector<std::string> nineteen = DoorSys();
    // One line short of the twenty that DOOR.SYS must have.
    nineteen.resize(19);
    std::vector<std::string> badNode = DoorSys();
    badNode[3] = "two";
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        std::string says;
    };
    const Case cases[] = {
        // Today's "Time Limit Exceeded" for an empty or two-line DORINFO1.DEF is mended.
        {"DORINFO1.DEF", {}, "line 1 (BBS name) is missing"},
        {"DORINFO1.DEF", twoLines, "line 3 (sysop's last name) is missing"},
        {"DORINFO1.DEF", elevenLines, "line 12 (minutes left) is missing"},
        {"DORINFO1.DEF", badMinutes, "line 12 (minutes left) holds \"lots\", not a number"},
        {"DORINFO1.DEF", emptySecurity, "line 11 (security level) holds \"\", not a number"},
        {"DOOR32.SYS", tenLines, "line 11 (node number) is missing"},
        {"DOOR32.SYS", commWord, "line 1 (comm type) holds \"telnet\", not a number"},
        {"DOOR32.SYS", commThree, "line 1 (comm type) holds \"3\", not 0, 1 or 2"},
        {"DOOR32.SYS", controlBytes, "line 9 (minutes left) holds \"4?[2J\", not a number"},
        {"DOOR.SYS", nineteen, "line 20 (graphics) is missing"},
        {"DOOR.SYS", badNode, "line 4 (node number) holds \"two\", not a number"},
    };
    for (const Case& c : cases) {
        auto [status, detail] = Fault(c.lines, c.name);
        EXPECT_EQ(status, 4) << c.name << " " << c.says;
        EXPECT_EQ(detail, Path(c.name) + " " + c.says);
        std::filesystem::remove(dir_ / c.name);
    }
}

TEST_F(DropFileTest, TheSearchOfTheDirectory) {
    ::unsetenv("DOORKIT_DROPFILE");
    // The directory is passed with its slash, and the message for a failed search repeats it that
    // way.
    const std::string dir = dir_.string() + "/";
    // Takes the lines by value, so kDoor32 and kTypical stay unchanged. The line is an index from
    // zero.
    auto withCaller = [](std::vector<std::string> lines, int line, std::string name) {
        lines[static_cast<std::size_t>(line)] = std::move(name);
        return lines;
    };
    struct Case {
        std::vector<std::string> files; // present, in the order given
        std::string node;
        std::string caller; // whose file was read
    };
    // The order of the search is DORINFO1.DEF, the node's own DORINFO<x>.DEF, DOOR32.SYS,
    // DOOR.SYS. The x is the digit up to node 9, 0 for node 10, then letters: 11 is A, 12 is B and
    // 36 is Z (11 + 25). Another node's file is passed over, as DORINFO2.DEF is for node 003. File
    // names match in capitals or small letters.
    const Case cases[] = {
        {{"DORINFO1.DEF", "DORINFO2.DEF", "DOOR32.SYS", "DOOR.SYS"}, "002", "One"},
        {{"DORINFO2.DEF", "DOOR32.SYS", "DOOR.SYS"}, "002", "Two"},
        {{"DORINFO2.DEF", "DOOR32.SYS"}, "003", "Thirtytwo"},
        {{"door32.sys", "door.sys"}, "001", "Thirtytwo"},
        {{"Door.Sys"}, "001", "Doorsys"},
        {{"dorinfo0.def"}, "010", "Ten"},
        {{"DORINFOA.DEF", "DORINFOB.DEF"}, "011", "Eleven"},
        {{"dorinfob.def"}, "012", "Twelve"},
        {{"DORINFOZ.DEF"}, "036", "Thirtysix"},
    };
    auto fileFor = [&](const std::string& name) {
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Each DORINFO file gets a caller of its own, so the name read back tells which file was
        // chosen. A new DORINFO name in the cases needs an entry here, or at() throws.
        static const std::map<std::string, std::string> dorinfoCallers = {
            {"DORINFO1.DEF", "One"},    {"DORINFO2.DEF", "Two"},    {"DORINFO0.DEF", "Ten"},
            {"DORINFOA.DEF", "Eleven"}, {"DORINFOB.DEF", "Twelve"}, {"DORINFOZ.DEF", "Thirtysix"}};
        if (upper == "DOOR32.SYS") return withCaller(kDoor32, 5, "Thirtytwo");
        if (upper == "DOOR.SYS") return withCaller(DoorSys(), 9, "Doorsys");
        return withCaller(kTypical, 6, dorinfoCallers.at(upper));
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.files) Write(name, fileFor(name));
        // Called directly and not through Read, which would set DOORKIT_DROPFILE and so bypass the
        // search.
        GetDorinfo(c.node, dir);
        // The DORINFO callers keep the last name Smith-Jones, so only the first word is compared.
        // A name without a blank is taken whole, since find then gives npos.
        std::string first = Call().CallerName.substr(0, Call().CallerName.find(' '));
        EXPECT_EQ(first, c.caller) << "node " << c.node << ", " << c.files.front();
        // The files must go before the next case: a DORINFO1.DEF left over would be found first in
        // every later one, and the failing search below needs the directory empty.
        for (const std::string& name : c.files) std::filesystem::remove(dir_ / name);
    }

    // None there: code 4, and the log says what was looked for where.
    std::vector<int> codes;
    Config().ExitHook = [&] { codes.push_back(Ending().Code); };
    // Node 11 makes the node's own file DORINFOA.DEF, which is why the message names it second.
    EXPECT_EQ(EndStatus([&] { GetDorinfo("011", dir); }), 4);
    EXPECT_EQ(codes, std::vector<int>{4});
    EXPECT_EQ(Ending().Detail,
              "looked for DORINFO1.DEF, DORINFOA.DEF, DOOR32.SYS and DOOR.SYS in " + dir_.string() +
                  "/");
}

} // namespace
