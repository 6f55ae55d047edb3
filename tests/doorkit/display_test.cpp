// Display files: which file ShowFile picks, the bytes it and ShowRawFile send, and their
// messages for a missing file.
#include "kit_fixture.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace doorkit;
using kittest::KitTest;

// Pins the exact bytes that ShowFile and ShowRawFile send to the caller. A test writes its files
// with Make, queues one key for each pause it expects, makes the call and compares Caller(), which
// hands out the output since its last call. The shared Call().AnsiOn decides which file is picked
// and whether colours are sent, so the tests switch it between calls.
class DisplayTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        dir_ =
            std::filesystem::temp_directory_path() / ("doorkit_show_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        base_ = (dir_ / "BBSHELP1").string();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        KitTest::TearDown();
    }
    void Make(const std::string& name, const std::string& bytes) {
        // Binary mode keeps CR LF and control bytes as given. The unnamed stream closes at the end
        // of the statement, so the file is complete before it is shown.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::filesystem::path dir_;
    std::string base_;
};

// The pause that ends every display file, with the prompt wiped after the key; an ANSI caller
// gets its colour first.
const std::string kPlainPause = "Press any key to continue...\r" + std::string(28, ' ') + "\r";
// This must stay below kPlainPause, since constants of one file are initialised in the order of
// their definition.
const std::string kPause = "\x1b[0;0;37;40m" + kPlainPause;

TEST_F(DisplayTest, AnsiCallersGetTheAnsFileWhenItExists) {
    Make("BBSHELP1.ANS", "\x1b[2Jansi page\r\n");
    Make("BBSHELP1.ASC", "plain page\r\n");
    Type("xyz");
    ShowFile(0, 0, 0, base_, "");
    EXPECT_EQ(Caller(), "\x1b[2Jansi page\r\n" + kPause);
    Call().AnsiOn = false;
    ShowFile(0, 0, 0, base_, "");
    // The .ANS file still exists here, so the choice goes by the caller and not only by what is
    // there.
    EXPECT_EQ(Caller(), "plain page\r\n" + kPlainPause);
    Call().AnsiOn = true;
    std::filesystem::remove(dir_ / "BBSHELP1.ANS");
    ShowFile(0, 0, 0, base_, "");
    EXPECT_EQ(Caller(), "plain page\r\n" + kPause);
}

TEST_F(DisplayTest, AFormFeedOfAPageClearsAnAnsiCallerWhereItIsALineFeed) {
    Make("PAGE.ASC", "\fone\r\n\ftwo\r\n");
    Type("  ");
    ShowFile(0, 0, 0, "PAGE.ASC", dir_.string() + "/");
    // The form feed itself is still sent; the ANSI clear and home follow it.
    EXPECT_EQ(Caller(), "\f\x1b[2J\x1b[Hone\r\n\f\x1b[2J\x1b[Htwo\r\n" + kPause);
    Call().AnsiOn = false;
    ShowFile(0, 0, 0, "PAGE.ASC", dir_.string() + "/");
    EXPECT_EQ(Caller(), "\fone\r\n\ftwo\r\n" + kPlainPause);
}

TEST_F(DisplayTest, ADisplayFileEndsAtTheDosEndOfFileMark) {
    // The length covers the whole text, 7 + 1 + 14 bytes. Neither the mark nor anything behind it
    // may be sent.
    Make("PAGE.ASC", std::string("shown\r\n\x1aSAUCE00 hidden", 22));
    Type(" ");
    ShowFile(0, 0, 0, "PAGE.ASC", dir_.string() + "/");
    EXPECT_EQ(Caller(), "shown\r\n" + kPause);
}

TEST_F(DisplayTest, ALongPagePausesAfterEachScreenful) {
    std::string page;
    for (int i = 1; i <= 30; ++i) page += "line " + std::to_string(i) + "\r\n";
    Make("LONG.ASC", page);
    Type("ab");
    ShowFile(0, 0, 0, "LONG.ASC", dir_.string() + "/");
    std::string sent = Caller();
    std::size_t first = sent.find(kPause);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(sent.substr(first - 9, 9), "line 23\r\n");
    EXPECT_NE(sent.find("line 30\r\n" + kPause), std::string::npos);
}

TEST_F(DisplayTest, AMissingDisplayFileIsNamedInBlueAndMagenta) {
    Type(" ");
    // The pause follows even the error message, so a key is needed here too. The message names the
    // .ASC file, the last choice for an ANSI caller.
    ShowFile(0, 0, 0, base_, "");
    EXPECT_EQ(Caller(), "\x1b[0;0;34;40mShowFile Error: missing file: \x1b[0;0;35;40m" + base_ +
                            ".ASC\x1b[0;0;30;40m\r\n\x1b[0;0;35;40m" + kPause);
}

TEST_F(DisplayTest, ShowRawFileClearsThenSendsEveryLineWithCrLf) {
    // One line ends in a bare LF and the other in CR LF; both must go out with a single CR LF. No
    // key is queued, as a raw file has no pause.
    Make("LOGO.RIP", "!|1K|w0000\n!|e|#|#|#\r\n");
    ShowRawFile((dir_ / "LOGO.RIP").string());
    EXPECT_EQ(Caller(), "\x1b[0;0;37;40m\x1b[2J\x1b[H!|1K|w0000\r\n!|e|#|#|#\r\n");
}

TEST_F(DisplayTest, ShowRawFileOfAMissingFileGivesTheDosErrorInYellow) {
    ShowRawFile((dir_ / "NONE.RIP").string());
    EXPECT_EQ(Caller(), "\x1b[0;1;33;40mError :2 File Not Found...\x1b[0;0;30;40m\r\n"
                        "\x1b[0;1;33;40m");
}

} // namespace
