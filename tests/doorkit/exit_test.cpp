// The exit path in a real process: the hook runs exactly once on every end, the status is the
// code (10 gives 0, a run-time error its number), a hang-up ends a key wait, and the terminal
// mode is put back.
#include "kit_fixture.h"

#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>

namespace {

using namespace doorkit;
using kittest::ChildResult;
using kittest::KitTest;
using kittest::RunChild;

// Sets a hook that writes one line per run into fd, the code and " error" while an error is set. A
// test can thus count the runs from the parent process.
void LoggingHook(int fd, std::function<void()> also = {}) {
    // The hook runs after this function has returned, so it keeps its own copies of fd and also.
    Config().ExitHook = [fd, also] {
        std::string line = std::to_string(Ending().Code) + (Ending().Error ? " error" : "") + "\n";
        // A direct write needs no flush, so the line is out even when also ends the process on the
        // next step.
        [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
        if (also) also();
    };
}

TEST(ExitPath, TheStatusIsTheCodeAndTheHookRunsOnce) {
    struct Case {
        int code;
        int status;
    };
    // Only 10 is changed on its way to the status. The hook still sees the 10, as the log check
    // shows.
    for (Case c : {Case{0, 0}, Case{10, 0}, Case{1, 1}, Case{20, 20}, Case{255, 255}}) {
        ChildResult result = RunChild([&](int fd) {
            LoggingHook(fd);
            Terminate(c.code);
        });
        EXPECT_EQ(result.status, c.status) << "code " << c.code;
        EXPECT_EQ(result.hookLog, std::to_string(c.code) + "\n");
    }
}

TEST(ExitPath, WithoutAHookTheProgramJustEnds) {
    ChildResult result = RunChild([](int) { std::exit(doorkit::Run([] { return 0; })); });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.hookLog, "");
}

TEST(ExitPath, AnEndFromInsideTheHookDoesNotRunItAgain) {
    ChildResult result = RunChild([](int fd) {
        // The status is that of the second end, 9, while the log holds only the 1 of the first. A
        // hook run again would have added a line for the 9.
        LoggingHook(fd, [] { Terminate(9); });
        Terminate(1);
    });
    EXPECT_EQ(result.status, 9);
    EXPECT_EQ(result.hookLog, "1\n");
}

TEST(ExitPath, ARunTimeErrorPassesThroughTheHookWithItsNumber) {
    // The hook that reports the error itself clears it: no platform report.
    ChildResult handled = RunChild([](int fd) {
        LoggingHook(fd, [] { Ending().Error.reset(); });
        std::exit(doorkit::Run([]() -> int {
            throw dos::RunTimeError(100, 0x0001002A, "QUILLARD.BBS", "read past end");
        }));
    });
    EXPECT_EQ(handled.status, 100);
    EXPECT_EQ(handled.hookLog, "100 error\n");
    EXPECT_EQ(handled.errorOutput, "");

    // A hook that leaves it (or none at all) gets the platform's report.
    ChildResult left = RunChild([](int) {
        std::exit(doorkit::Run(
            []() -> int { throw dos::RunTimeError(2, 0x0001002A, "X.DAT", "No such file"); }));
    });
    EXPECT_EQ(left.status, 2);
    EXPECT_EQ(left.errorOutput, "Runtime error 2 at 0001:002A.\nX.DAT: No such file\n");
}

TEST(ExitPath, ErrorCode10StaysARunTimeError) {
    ChildResult result = RunChild([](int fd) {
        LoggingHook(fd, [] { Ending().Error.reset(); });
        // Terminate(10) ends with status 0, but an error object with number 10 must keep its 10.
        Terminate(dos::RunTimeError(10, 0, "", "bad environment"));
    });
    EXPECT_EQ(result.status, 10);
}

TEST(ExitPath, AHangUpEndsAKeyWaitWithCode1) {
    // This process keeps the writing end of keys open, so the child's wait cannot end through an
    // end of file.
    int keys[2], out[2];
    ASSERT_EQ(::pipe(keys), 0);
    ASSERT_EQ(::pipe(out), 0);
    ChildResult result = RunChild(
        [&](int fd) {
            LinkDescriptors link;
            link.Input = keys[0];
            link.Output = out[1];
            AttachLink(link);
            LoggingHook(fd);
            ReadKey();
            // Reached only if ReadKey returns; the status would then be 0 instead of 1.
            Terminate(0);
        },
        [](pid_t pid, int) {
            // Gives the child time to get into ReadKey before the signal comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, SIGHUP);
        });
    // The host keeps the line open: the signal alone ends the wait.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.hookLog, "1\n");
    for (int fd : {keys[0], keys[1], out[0], out[1]}) ::close(fd);
}

TEST_F(KitTest, TheTerminalModeIsPutBackAtTheEnd) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ECHO);
    LinkDescriptors link;
    link.Input = slave;
    link.Output = slave;
    AttachLink(link);
    termios during{};
    ::tcgetattr(slave, &during);
    EXPECT_FALSE(during.c_lflag & (ECHO | ICANON | ISIG));
    // The open file is the host's too: its flags are never the kit's to change.
    EXPECT_EQ(::fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(EndStatus([] { Terminate(3); }), 3);
    termios after{};
    ::tcgetattr(slave, &after);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_EQ(::fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
    ::close(slave);
    ::close(master);
}

} // namespace
