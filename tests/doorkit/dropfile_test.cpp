// The drop file becomes the call data: names in word capitals with the code page 437 letters,
// the port, the graphics mode, trimmed blanks, damaged files, and a missing file ending with 4.
#include "kit_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace doorkit;
using kittest::KitTest;

class DropFileTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        dir_ =
            std::filesystem::temp_directory_path() / ("doorkit_drop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        KitTest::TearDown();
    }
    // Writes the lines with CR LF and reads them as the drop file.
    void Read(const std::vector<std::string>& lines) {
        std::ofstream file(dir_ / "DORINFO1.DEF", std::ios::binary);
        for (const std::string& line : lines) file << line << "\r\n";
        file.close();
        ::setenv("DOORKIT_DROPFILE", (dir_ / "DORINFO1.DEF").c_str(), 1);
        GetDorinfo("002", "");
    }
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
    EXPECT_EQ(call.BbsName, "THE QUILL BOARD");
    EXPECT_EQ(call.SysopName, "Jane Doe");
    EXPECT_EQ(call.CallerName, "John Smith-Jones");
    EXPECT_EQ(call.CallerLocation, "Springfield, IL");
    EXPECT_FALSE(call.LocalMode);
    EXPECT_EQ(call.PortNumber, 1);
    EXPECT_EQ(call.SpeedText, "14400 BAUD,N,8,1");
    EXPECT_TRUE(call.AnsiOn);
    EXPECT_TRUE(call.RipOn) << "GetDorinfo leaves RipOn to the door";
    EXPECT_EQ(call.SecurityLevel, 100);
    EXPECT_EQ(call.MinutesLeft, 45);
    EXPECT_EQ(Config().NodeNumber, "002");
}

TEST_F(DropFileTest, PortAndGraphicsLines) {
    struct Case {
        std::string port, graphics;
        bool local;
        int portNumber;
        bool ansi;
    };
    const Case cases[] = {
        {"COM0", "0", true, -1, false}, {"COM1", "1", false, 0, true},
        {"COM2", "2", false, 1, true},  {"com12", "0", false, 11, false},
        {" COM0 ", "", true, -1, true}, // any value other than "0" is ANSI, even an empty one
    };
    for (const Case& c : cases) {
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
        lines[1] = c.first;
        lines[2] = c.last;
        Read(lines);
        EXPECT_EQ(Call().CallerName, c.name) << c.first << " " << c.last;
        EXPECT_EQ(Call().SysopName, c.name);
    }
}

TEST_F(DropFileTest, DamagedFilesDoNotCrash) {
    Read({"ONLY A NAME"});
    EXPECT_EQ(Call().BbsName, "ONLY A NAME");
    EXPECT_TRUE(Call().LocalMode) << "no port line reads as COM0";
    EXPECT_EQ(Call().CallerName, "");
    EXPECT_EQ(Call().MinutesLeft, 0);

    std::vector<std::string> lines = kTypical;
    lines[4] = std::string(40, '9');
    lines[8] = std::string(1000, 'c');
    lines[10] = "abc";
    lines[11] = "99999999999999999999";
    Read(lines);
    EXPECT_EQ(Call().SpeedText.size(), 35u);
    EXPECT_EQ(Call().CallerLocation.size(), 255u) << "a line is read up to 255 characters";
    EXPECT_EQ(Call().SecurityLevel, 0) << "text that is not a number is 0";
    EXPECT_GT(Call().MinutesLeft, 0);

    lines[10] = "65537";
    Read(lines);
    EXPECT_EQ(Call().SecurityLevel, 1) << "the low 16 bits";
}

TEST_F(DropFileTest, AMissingDropFileEndsWithCode4ThroughTheHook) {
    std::vector<int> codes;
    Config().ExitHook = [&] { codes.push_back(Ending().Code); };
    ::setenv("DOORKIT_DROPFILE", (dir_ / "NONE.DEF").c_str(), 1);
    EXPECT_EQ(EndStatus([] { GetDorinfo("001", ""); }), 4);
    EXPECT_EQ(codes, std::vector<int>{4});
}

TEST_F(DropFileTest, TheDirectoryIsUsedWithoutTheSetting) {
    std::ofstream(dir_ / "dorinfo1.def") << "LOWER CASE NAME\r\nA\r\nB\r\nCOM0\r\n";
    ::unsetenv("DOORKIT_DROPFILE");
    GetDorinfo("001", dir_.string() + "/");
    EXPECT_EQ(Call().BbsName, "LOWER CASE NAME");
}

} // namespace
