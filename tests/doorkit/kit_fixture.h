// A door kit over pipes: the test types keys into the caller's side and reads back what the
// caller and the local screen got, and every end of the program is caught as an exception.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/doorkit/doorkit.h"
#include "platform/doorkit/doorkit_testing.h"
#include "tests/support/kit_exit.h"

namespace kittest {

using testsupport::Ended;

inline std::string Drain(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return bytes;
    }
}

// The kit writes a colour and its text apart, so one read of a line may hold only the colour.
// Waits until `fd` has given `text`, or a few seconds have passed; what it gave.
inline std::string ReadUntil(int fd, std::string_view text) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

inline void ClearKitEnvironment() {
    for (const char* name : {"DOORKIT_PORT", "DOORKIT_CHARSET", "DOORKIT_LOCAL", "DOORKIT_IDLE",
                             "DOORKIT_LOGDIR", "DOORKIT_DEBUG", "DOORKIT_DROPFILE", "DOORKIT_SYSOP",
                             "DOORKIT_BBSNAME", "DOORKIT_LINK", "DOORKIT_TIME_UNIT", "DOORKIT_NAME",
                             "DOORKIT_SYSOP_LEVEL", "LC_ALL", "LC_CTYPE", "LANG"}) {
        ::unsetenv(name);
    }
    // No drop file is looked at before the test attaches its link.
    ::setenv("DOORKIT_DROPFILE", "/nonexistent/DORINFO1.DEF", 1);
}

struct ChildResult {
    int status = -1;
    std::string hookLog; // what the body wrote to its hook descriptor
    std::string output;  // standard output
    std::string errorOutput;
};

// Runs `body` in a child process whose standard input, output and error are pipes, as a host
// connects a door; `parent` may type into its standard input meanwhile (closed afterwards).
inline ChildResult RunChild(const std::function<void(int hookFd)>& body,
                            const std::function<void(pid_t, int input)>& parent = {}) {
    int hook[2], input[2], output[2], errors[2];
    for (int* pair : {hook, input, output, errors}) EXPECT_EQ(::pipe(pair), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        for (int fd : {hook[0], input[0], input[1], output[0], output[1], errors[0], errors[1]}) {
            ::close(fd);
        }
        ClearKitEnvironment();
        doorkit::Init();
        doorkit::SetExitFunction({});
        try {
            body(hook[1]);
        } catch (const ProgramEnd& end) {
            std::exit(end.Status); // as main returns it
        }
        ::_exit(99); // the body must end through the kit
    }
    for (int fd : {hook[1], input[0], output[1], errors[1]}) ::close(fd);
    if (parent) parent(pid, input[1]);
    ::close(input[1]);
    ChildResult result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.hookLog = Drain(hook[0]);
    result.output = Drain(output[0]);
    result.errorOutput = Drain(errors[0]);
    for (int fd : {hook[0], output[0], errors[0]}) ::close(fd);
    return result;
}

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearKitEnvironment();
        StartKit();
    }

    void TearDown() override {
        doorkit::Init(); // puts the descriptors back
        CloseAll();
    }

    // Init, then a fresh link. `local` makes the pipes the sysop's terminal of local mode.
    void StartKit(bool local = false, bool utf8 = false) {
        doorkit::Init();
        testsupport::CatchKitExits();
        CloseAll();
        ASSERT_EQ(::pipe(keys_), 0);
        ASSERT_EQ(::pipe(caller_), 0);
        ASSERT_EQ(::pipe(local_), 0);
        for (int fd : {caller_[0], local_[0]}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
        doorkit::LinkDescriptors link;
        link.Input = keys_[0];
        link.Output = caller_[1];
        link.LocalScreen = local ? -1 : local_[1];
        link.Local = local;
        link.Utf8 = utf8;
        doorkit::AttachLink(link);
        doorkit::Call().AnsiOn = true;
    }

    void Type(std::string_view keys) {
        ASSERT_EQ(::write(keys_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void HangUp() {
        ::close(keys_[1]);
        keys_[1] = -1;
    }
    std::string Caller() { return Drain(caller_[0]); }
    std::string Local() { return Drain(local_[0]); }

    // Runs `action` and yields the exit status it ended with, or -1 when it did not end.
    template <typename F>
    int EndStatus(F action) {
        return testsupport::EndStatus(action);
    }

    int keys_[2] = {-1, -1};
    int caller_[2] = {-1, -1};
    int local_[2] = {-1, -1};

  private:
    void CloseAll() {
        for (int* pair : {keys_, caller_, local_}) {
            for (int i = 0; i < 2; ++i) {
                if (pair[i] >= 0) ::close(pair[i]);
                pair[i] = -1;
            }
        }
    }
};

} // namespace kittest
