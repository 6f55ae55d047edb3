// The link the drop file chooses, in a child process connected as a host connects a door: a
// remote caller on standard input and output never sees the local screen, local mode writes
// everything to the terminal once, and a serial device (a pseudo-terminal here) carries the
// caller while standard output is the local screen.
#include "kit_fixture.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <poll.h>

namespace {

using namespace doorkit;
using kittest::ChildResult;
using kittest::RunChild;

// Writes straight to the descriptor, past the kit, so a child's notes on its hook pipe cannot mix
// with what the link carries. The parent bodies use it too, to type keys. A failed or short write
// is ignored here and shows up later as a wrong hookLog.
void Note(int fd, std::string_view text) {
    [[maybe_unused]] ssize_t n = ::write(fd, text.data(), text.size());
}

// Not built on KitTest: the kit runs in RunChild's child process, and the test process just
// prepares files and judges the result. The directory name carries the process id, so test
// processes running side by side do not share files.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("doorkit_link_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The port is the fourth line and also part of the file name. Graphics "0" makes a plain
    // caller and "1" an ANSI caller. The stream is a temporary, closed at the end of its
    // statement, so the text is on disk before a child reads it.
    std::string DropFile(const std::string& port, const std::string& graphics = "0") {
        std::string path = (dir_ / ("DORINFO_" + port + ".DEF")).string();
        std::ofstream(path) << "BOARD\r\nSY\r\nSOP\r\n"
                            << port << "\r\n9600 BAUD\r\n0\r\nANN\r\nCALLER\r\nTOWN\r\n"
                            << graphics << "\r\n10\r\n30\r\n";
        return path;
    }
    std::string Read(const std::string& name) {
        std::ifstream file(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::path dir_;
};

TEST_F(LinkTest, ARemoteCallerOnStandardOutputNeverSeesTheLocalScreen) {
    std::string drop = DropFile("COM1", "1");
    // DOORKIT_LOCAL names a terminal device; a file that exists stands in for it.
    std::string local = (dir_ / "local.out").string();
    std::ofstream(local).close();
    ChildResult result = RunChild(
        [&](int hook) {
            ::setenv("DOORKIT_DROPFILE", drop.c_str(), 1);
            ::setenv("DOORKIT_LOCAL", local.c_str(), 1);
            ::setenv("DOORKIT_CHARSET", "utf8", 1);
            // RunChild has already called Init with a cleared environment, so the kit is started
            // again now that the variables are set.
            Init();
            WriteLocalLine("before the drop file");
            GetDorinfo("001", "");
            WriteLocalLine("Fossil Active");
            Config().StatusLineOn = true;
            UpdateStatusLine();
            ClearScreen();
            WriteText(0, 7, 0, "to the caller \xc9");
            Note(hook, std::string(1, ReadKey()));
            Terminate(dos::RunTimeError(2, 0x10, "X.DAT", "No such file"));
        },
        [](pid_t, int input) { Note(input, "k"); });
    // The runtime error's number becomes the exit status. RunChild would report 99 had the body
    // returned, and 1000 plus the signal number had it been killed.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.hookLog, "k");
    // ClearScreen sends the form feed, the first colour, the clear and the home; the second colour
    // is WriteText's. Byte C9 turns into U+2554 because the charset is utf8.
    EXPECT_EQ(result.output, "\f\x1b[0;0;37;40m\x1b[2J\x1b[H\x1b[0;0;37;40mto the caller \u2554")
        << "the caller gets its clear (status line on) and its own bytes only";
    EXPECT_EQ(result.errorOutput, "") << "standard error is the caller's line too";
    std::string screen = Read("local.out");
    // Searched one by one, because colours and cursor moves lie between them. "Ann Caller" is the
    // drop file's ANN and CALLER recapitalised, and the error address shows offset 0x10 as four
    // hex digits.
    for (const char* text : {"before the drop file", "Fossil Active", "\x1b[24;1H", "Ann Caller",
                             "to the caller", "Runtime error 2 at 0000:0010."}) {
        EXPECT_NE(screen.find(text), std::string::npos) << text;
    }
}

TEST_F(LinkTest, WithoutDoorkitLocalTheLocalScreenIsNowhere) {
    std::string drop = DropFile("COM3");
    ChildResult result = RunChild([&](int) {
        ::setenv("DOORKIT_DROPFILE", drop.c_str(), 1);
        Init();
        // Written before the port is known, yet it must not reach standard output once COM3 turns
        // out to be a remote caller.
        WriteLocalLine("Desqview not detected...");
        GetDorinfo("001", "");
        WriteLocalLine("Fossil Active");
        WriteText(0, 7, 0, "hello");
        Terminate(4);
    });
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.output, "hello");
    EXPECT_EQ(result.errorOutput, "");
}

TEST_F(LinkTest, LocalModeWritesEverythingToTheTerminal) {
    // COM0 selects local mode, where standard output is the sysop's terminal.
    std::string drop = DropFile("COM0");
    ChildResult result = RunChild(
        [&](int hook) {
            ::setenv("DOORKIT_DROPFILE", drop.c_str(), 1);
            Init();
            // The counterpart of the early line in the COM3 test: here the text written before
            // GetDorinfo has to appear, and ahead of the rest.
            WriteLocal("start ");
            GetDorinfo("001", "");
            Call().AnsiOn = false;
            WriteText(0, 7, 0, "text");
            Note(hook, std::string(1, ReadKey()));
            Terminate(dos::RunTimeError(5, 0, "Y.DAT", "Permission denied"));
        },
        [](pid_t, int input) { Note(input, "z"); });
    EXPECT_EQ(result.status, 5);
    EXPECT_EQ(result.hookLog, "z");
    // The colour comes although AnsiOn is false, because the terminal counts as the local screen.
    // "text" stands there once, not once per side, and the ending resets the colours.
    EXPECT_EQ(result.output, "start \x1b[0;0;37;40mtext\x1b[0m");
    EXPECT_EQ(result.errorOutput, "Runtime error 5 at 0000:0000.\nY.DAT: Permission denied\n");
}

TEST_F(LinkTest, ASerialDeviceCarriesTheCallerAndStandardOutputIsTheLocalScreen) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // Copied into a string at once, since ptsname returns static storage that a later call may
    // overwrite.
    std::string port = ::ptsname(master);
    std::string drop = DropFile("COM2");
    std::string seen;
    ChildResult result = RunChild(
        [&](int hook) {
            ::setenv("DOORKIT_DROPFILE", drop.c_str(), 1);
            ::setenv("DOORKIT_PORT", port.c_str(), 1);
            Init();
            GetDorinfo("001", "");
            Note(hook, FossilPresent() ? "fossil " : "none ");
            // Port numbers count from zero, so COM2 is noted as 1.
            Note(hook, std::to_string(Call().PortNumber));
            WriteText(0, 7, 0, "serial");
            WriteLocal(" sysop");
            Note(hook, std::string(1, ReadKey()));
            Terminate(0);
        },
        [&](pid_t, int) {
            // What reaches the port, then a key from the caller's side.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The text may arrive in pieces, so reads are collected until the whole word is there.
            // The five-second limit keeps a child that writes nothing from holding the test for
            // good.
            while (seen.find("serial") == std::string::npos &&
                   std::chrono::steady_clock::now() < until) {
                pollfd fd{master, POLLIN, 0};
                char buffer[256];
                if (::poll(&fd, 1, 100) > 0) {
                    ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
                }
            }
            // ESC [ D is the cursor-left key. ReadKey has to swallow the three bytes whole, so
            // that q is the first key the child notes.
            Note(master, "\x1b[Dq");
        });
    ::close(master);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.hookLog, "fossil 1q");
    EXPECT_EQ(seen, "serial") << "a plain caller gets no colour bytes";
    EXPECT_EQ(result.output, "\x1b[0;0;37;40mserial sysop\x1b[0m");
}

TEST_F(LinkTest, ASerialPortThatWillNotOpenIsNoFossil) {
    std::string drop = DropFile("COM1");
    ChildResult result = RunChild([&](int hook) {
        ::setenv("DOORKIT_DROPFILE", drop.c_str(), 1);
        ::setenv("DOORKIT_PORT", "/nonexistent/ttyS9", 1);
        Init();
        GetDorinfo("001", "");
        // GetDorinfo has to return here instead of ending the program, and leave it to the caller
        // to ask whether a port was opened.
        Note(hook, FossilPresent() ? "fossil" : "none");
        Terminate(0);
    });
    EXPECT_EQ(result.hookLog, "none");
    EXPECT_EQ(result.status, 0);
}

} // namespace
