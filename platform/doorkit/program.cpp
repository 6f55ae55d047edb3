// Outside programs (archivers, transfer protocols): found in the current directory or on PATH,
// started with fork and exec and never through a shell, on the caller's link, and waited for;
// afterwards the link is the kit's again and the bytes the caller's side sent meanwhile (a
// transfer's closing headers) are thrown away so that they are not read as keys.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindProgram(std::string_view program) {
    if (program.empty()) return std::nullopt;
    // Names keep DOS's indifference to case in their last part: "SEND.EXE" finds send.exe.
    std::string here = dos::ResolveName(program);
    if (program.find('/') != std::string_view::npos) {
        if (IsExecutableFile(here)) return here;
        return std::nullopt;
    }
    if (IsExecutableFile(here)) return "./" + here;
    // A bare environment (no PATH) still finds the usual programs.
    const char* pathVariable = std::getenv("PATH");
    std::string path = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string directory = path.substr(start, end - start);
        if (!directory.empty()) {
            std::string candidate = directory + "/" + std::string(program);
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

struct ChildLink {
    int input = STDIN_FILENO;
    int output = STDOUT_FILENO;
    // The kit's own open files: the program gets them blocking (the kit's flags, not the host's).
    bool ownInput = false;
    bool ownOutput = false;
};

// A terminal or pipe goes to the program through the kit's own open file, so that what the
// program does to its flags never reaches the host's.
void Give(const Io& io, int handedOver, int& fd, bool& own) {
    own = io.mode == IoMode::Own && io.fd >= 0;
    fd = own ? io.fd : handedOver;
}

ChildLink LinkForChild() {
    State& s = S();
    ChildLink link;
    if (!s.sources.empty()) {
        const Source& source = s.sources.front();
        Give(source.io, source.fd, link.input, link.ownInput);
    }
    if (s.kind == LinkKind::Local && s.local.fd >= 0)
        Give(s.local.io, s.local.fd, link.output, link.ownOutput);
    // A socket goes to the program as it is: the transfer's bytes are its own, not telnet's.
    bool remote =
        s.kind == LinkKind::Stdio || s.kind == LinkKind::Serial || s.kind == LinkKind::Telnet;
    if (remote && s.caller.fd >= 0) Give(s.caller.io, s.caller.fd, link.output, link.ownOutput);
    return link;
}

[[noreturn]] void StartChild(const ChildLink& link, const std::string& path,
                             const std::vector<std::string>& words, const std::string& directory,
                             int reportFd) {
    // An ignored signal stays ignored across exec: the archiver and protocol get the defaults.
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int input = link.input;
    int output = link.output;
    // Copies first, so that moving one descriptor onto 0, 1 or 2 cannot close another one.
    if (input <= STDERR_FILENO) input = ::fcntl(input, F_DUPFD_CLOEXEC, 3);
    if (output <= STDERR_FILENO) output = ::fcntl(output, F_DUPFD_CLOEXEC, 3);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    for (auto [fd, own] : {std::pair{input, link.ownInput}, std::pair{output, link.ownOutput}}) {
        int flags = own ? ::fcntl(fd, F_GETFL) : -1;
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    if (directory.empty() || ::chdir(directory.c_str()) == 0) ::execv(path.c_str(), argv.data());
    int error = errno;
    [[maybe_unused]] ssize_t n = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// How long a program asked to end may take before it is killed, so that the door can end.
constexpr auto kProgramEndGrace = std::chrono::seconds(5);

int WaitForChild(pid_t pid) {
    bool forwarded = false;
    bool killed = false;
    std::chrono::steady_clock::time_point askedAt{};
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            continue;
        }
        if (done < 0 && errno != EINTR) return -1;
        // A hang-up or an interrupt while the program runs: it is asked to end, and the watch
        // acts on the signal at the door's next key wait or write.
        if (!forwarded && (HangupSignalled() || InterruptSignalled() || TakeoverSignalled())) {
            ::kill(pid, SIGTERM);
            forwarded = true;
            askedAt = std::chrono::steady_clock::now();
        }
        if (forwarded && !killed && std::chrono::steady_clock::now() - askedAt > kProgramEndGrace) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        pollfd wake{SignalFd(), POLLIN, 0};
        if (::poll(&wake, SignalFd() >= 0 ? 1 : 0, 200) > 0) DrainSignals();
    }
}

} // namespace
} // namespace kit

std::optional<int> RunProgram(std::string_view program, std::string_view argsText,
                              std::string_view directory) {
    using namespace kit;
    State& s = S();
    std::optional<std::string> path = FindProgram(program);
    if (!path) {
        DebugLog("program " + std::string(program) + " not found in the current directory or " +
                 "on PATH");
        return std::nullopt;
    }
    // Found from the door's directory, started from another one.
    if (!directory.empty() && path->front() != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) == nullptr) return std::nullopt;
        path = std::string(here) + "/" + *path;
    }
    std::vector<std::string> words{std::string(program)};
    for (std::string& word : SplitAtBlanks(argsText)) words.push_back(std::move(word));
    std::string commandLine = *path;
    for (std::size_t i = 1; i < words.size(); ++i) commandLine += " " + words[i];
    DebugLog("running " + commandLine +
             (directory.empty() ? std::string() : " in " + std::string(directory)));

    const std::string workDirectory(directory);
    FlushAll();
    ChildLink link = LinkForChild();
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    // The program gets the line as the host handed it over, not in the kit's raw mode.
    RestoreDescriptors(false);
    pid_t pid = ::fork();
    if (pid == 0) StartChild(link, *path, words, workDirectory, report[1]);
    if (pid > 0) SetRunningChild(pid);
    ::close(report[1]);
    std::optional<int> result;
    if (pid > 0) {
        int error = 0;
        ssize_t n;
        do {
            n = ::read(report[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
        int status = WaitForChild(pid);
        SetRunningChild(0);
        if (n <= 0) result = status;
    }
    ::close(report[0]);
    DebugLog(result ? "program ended with status " + std::to_string(*result)
                    : "program could not be started: " + commandLine);

    RetakeDescriptors();
    for (const Source& source : s.sources) {
        if (::isatty(source.fd)) ::tcflush(source.fd, TCIFLUSH);
    }
    DiscardInput();
    ResetIdle();
    if (s.statusShown) {
        s.scrollRegionSet = false; // the program may have reset the terminal
        UpdateStatusLine();
    }
    return result;
}

} // namespace doorkit
