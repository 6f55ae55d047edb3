// The watch ends the call with the right code: inactivity after its beeps, a lost carrier in
// every form, stalled output, the exit semaphore, the minutes running out, and the signals.
#include "kit_fixture.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>

namespace {

using namespace doorkit;
using kittest::KitTest;
using kittest::ReadUntil;

// Logs the code of each end through the exit hook, while the fixture turns the end itself into an
// exception, so a test can check both the status and how often the hook ran. The tests that call
// StartKit again and check the log set the hook anew after it.
class WatchTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        Config().ExitHook = [this] { hookCodes_.push_back(Ending().Code); };
    }
    std::vector<int> hookCodes_;
};

TEST_F(WatchTest, InactivityBeepsThenEndsWithCode3) {
    ::setenv("DOORKIT_IDLE", "1", 1);
    // SetUp started the kit with the variable cleared, so it is started again for the new limit to
    // count.
    StartKit();
    Config().ExitHook = [this] { hookCodes_.push_back(Ending().Code); };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(hookCodes_, std::vector<int>{3});
    std::string caller = Caller();
    EXPECT_NE(caller.find("\a"), std::string::npos);
    EXPECT_NE(caller.find("\a\a\a"), std::string::npos);
}

TEST_F(WatchTest, AKeyRestartsTheInactivityTime) {
    ::setenv("DOORKIT_IDLE", "2", 1);
    StartKit();
    // The key comes with the first beep, half the limit gone.
    std::thread typist([this] {
        ReadUntil(caller_[0], "\a");
        Type("k");
    });
    EXPECT_EQ(ReadKey(), 'k');
    typist.join();
    // Timed from after the key: with a limit of 2 s and the key at about 1 s, a clock that had not
    // restarted would end this wait after about 1 s, short of the 1500 ms asked for.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500))
        << "the whole limit again after the key";
}

TEST_F(WatchTest, EndOfInputIsALostCarrierAfterTheKeysTypedAhead) {
    Type("ab");
    // Closing the write end leaves "ab" in the pipe; end of file shows only once both are read.
    HangUp();
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 1);
    EXPECT_EQ(hookCodes_, std::vector<int>{1});
}

TEST_F(WatchTest, AWriteToAClosedLinkIsALostCarrier) {
    ::close(caller_[0]);
    // Keeps CloseAll from closing the number again, when it may belong to another descriptor.
    caller_[0] = -1;
    EXPECT_EQ(EndStatus([] { WriteText(0, 7, 0, "hello"); }), 1);
    EXPECT_EQ(hookCodes_, std::vector<int>{1});
}

TEST_F(WatchTest, OutputTheLinkDoesNotTakeEndsWithCode7) {
    Times().OutputStall = std::chrono::milliseconds(300);
    // 1048576 bytes, far more than a pipe holds by default, and nobody reads the other end.
    std::string block(1 << 20, 'x');
    EXPECT_EQ(EndStatus([&] { WriteText(0, 7, 0, block); }), 7);
    EXPECT_EQ(hookCodes_, std::vector<int>{7});
}

TEST_F(WatchTest, BufferedOutputStallsAtTheNextKeyWait) {
    Times().OutputStall = std::chrono::milliseconds(300);
    Config().OutputBuffering = true;
    WriteText(0, 7, 0, std::string(40000, 'x')); // returns: the link takes its time
    // Together 80000 bytes against the 65536 of a default Linux pipe, so at least 14464 are still
    // unsent when the key wait begins.
    WriteText(0, 7, 0, std::string(40000, 'x'));
    Type("k");
    // A key is ready, yet the stalled output decides the end.
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 7);
}

TEST_F(WatchTest, TheExitSemaphoreEndsAKeyWaitWithCode8) {
    auto dir = std::filesystem::temp_directory_path() / ("doorkit_sem_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Config().NodeNumber = "002";
    // An empty file is enough; node 002 makes the name raxit.002, looked for in the current
    // directory.
    std::ofstream(dir / "raxit.002") << "";
    int status = EndStatus([] { ReadKey(); });
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 8);
}

TEST_F(WatchTest, MinutesRunningOutEndWithCode2) {
    auto dir = std::filesystem::temp_directory_path() / ("doorkit_min_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "DORINFO1.DEF")
        << "BBS\r\nA\r\nB\r\nCOM1\r\n2400 BAUD\r\n0\r\nJOE\r\nUSER\r\nTOWN\r\n1\r\n10\r\n2\r\n";
    ::setenv("DOORKIT_DROPFILE", (dir / "DORINFO1.DEF").c_str(), 1);
    // Two minutes now pass in about 200 ms.
    Times().Minute = std::chrono::milliseconds(100);
    GetDorinfo("001", "");
    EXPECT_EQ(Call().MinutesLeft, 2);
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 2);
    EXPECT_EQ(Call().MinutesLeft, 0);
    std::filesystem::remove_all(dir);
}

TEST_F(WatchTest, SignalsOnlySetAFlagThatTheNextWaitOrWriteActsOn) {
    struct Case {
        int signal;
        int code;
        bool write;
    };
    const Case cases[] = {
        {SIGHUP, 1, false}, {SIGTERM, 255, false}, {SIGINT, 255, true}, {SIGHUP, 1, true}};
    for (const Case& c : cases) {
        StartKit();
        // raise returns only after the handler has run, so the flag is set before the wait or
        // write starts.
        std::raise(c.signal);
        int status = c.write ? EndStatus([] { NewLine(); }) : EndStatus([] { ReadKey(); });
        EXPECT_EQ(status, c.code) << "signal " << c.signal;
    }
}

TEST_F(WatchTest, CtrlCOnTheLocalKeyboardEndsWith255) {
    // The same byte from a remote caller is an ordinary key.
    StartKit(/*local=*/true);
    Config().ExitHook = [this] { hookCodes_.push_back(Ending().Code); };
    Type("\x03");
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 255);
    EXPECT_EQ(hookCodes_, std::vector<int>{255});
}

// A pseudo-terminal as the caller's line: raw mode, whole escape sequences, and the hang-up
// when the other side closes.
TEST_F(WatchTest, APseudoTerminalLink) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // O_NOCTTY keeps this from becoming the controlling terminal, so closing the master sends no
    // SIGHUP and the final code 1 comes from the link itself.
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    LinkDescriptors link;
    link.Input = slave;
    link.Output = slave;
    AttachLink(link);
    Call().AnsiOn = true;
    // Raw mode: no echo, CR stays CR, Ctrl-C is a byte, not a signal.
    std::string keys = "\x1b[Ax\r\n\x03";
    ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_EQ(ReadKey(), '\r');
    // The line feed after the carriage return was swallowed as part of one Enter.
    EXPECT_EQ(ReadKey(), '\x03');
    WriteText(0, 7, 0, "a\nb");
    // With the terminal's output processing on, the line feed would arrive as CR LF.
    EXPECT_EQ(ReadUntil(master, "a\nb"), "\x1b[0;0;37;40ma\nb");
    ::close(master);
    EXPECT_EQ(EndStatus([] { ReadKey(); }), 1);
    // Init puts the descriptors back, so it runs while the slave is still open.
    Init();
    ::close(slave);
}

} // namespace
