// The console's descriptors: raw keyboard through termios, the break watch (a flag and a
// self-pipe that wakes the key wait), bytes in and out, and the memory stand-ins for tests.
#include "platform/console_device.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace console::device {
namespace {

volatile std::sig_atomic_t gBreak = 0;
int gWakeRead = -1;
int gWakeWrite = -1;
int gScreenFd = 1;
// The keyboard's modes from before Open, for the restore at exit and in the signal handler.
termios gSavedModes{};
volatile std::sig_atomic_t gRawActive = 0;
const char* gEmergencyText = "^C\n";

bool gMemory = false;
std::string gMemoryInput;
std::size_t gMemoryAt = 0;
std::string gMemoryOutput;
std::string gMemoryErrors;

unsigned char gBuffer[256];
std::size_t gBufferAt = 0;
std::size_t gBufferEnd = 0;
bool gEnd = false;

void OnSignal(int) {
    int savedErrno = errno;
    if (gBreak) {
        // The program has not reached an output or a key wait since the first signal: leave now,
        // with only async-signal-safe calls.
        if (gRawActive) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
        ssize_t ignored = write(gScreenFd, gEmergencyText, std::strlen(gEmergencyText));
        (void)ignored;
        _exit(255);
    }
    gBreak = 1;
    if (gWakeWrite >= 0) {
        ssize_t ignored = write(gWakeWrite, "!", 1);
        (void)ignored;
    }
    errno = savedErrno;
}

void DrainWakePipe() {
    char sink[64];
    while (read(gWakeRead, sink, sizeof sink) > 0) {
    }
}

void EnterRawMode() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &gSavedModes) != 0) return;
    termios raw = gSavedModes;
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    // Ctrl-C stays a signal, so that it breaks into long output as Ctrl-Break did; Ctrl-Z and
    // Ctrl-\ become plain keys, since stopping or dumping would leave the keyboard raw.
    raw.c_lflag |= ISIG;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) gRawActive = 1;
}

void WatchSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        gWakeRead = fds[0];
        gWakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

} // namespace

bool IsAnsiTerminal(int fd) {
    if (!isatty(fd)) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

void Open(int screenFd) {
    gMemory = false;
    gScreenFd = screenFd;
    gEmergencyText = IsAnsiTerminal(screenFd) ? "\x1b[0m\r\n^C\r\n" : "^C\n";
    WatchSignals();
    EnterRawMode();
}

void UseMemory(std::string input) {
    gMemory = true;
    gMemoryInput = std::move(input);
    gMemoryAt = 0;
    gMemoryOutput.clear();
    gMemoryErrors.clear();
    gBreak = 0;
}

std::string TakeMemoryOutput() {
    std::string taken;
    taken.swap(gMemoryOutput);
    return taken;
}

std::string TakeMemoryErrors() {
    std::string taken;
    taken.swap(gMemoryErrors);
    return taken;
}

Got ReadByte(unsigned char& byte, int timeoutMs) {
    if (gMemory) {
        if (gBreak) return Got::Interrupted;
        if (gMemoryAt >= gMemoryInput.size()) return Got::End;
        byte = static_cast<unsigned char>(gMemoryInput[gMemoryAt++]);
        return Got::Byte;
    }
    for (;;) {
        if (gBreak) return Got::Interrupted;
        if (gBufferAt < gBufferEnd) {
            byte = gBuffer[gBufferAt++];
            return Got::Byte;
        }
        if (gEnd) return Got::End;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
        int ready = poll(fds, gWakeRead >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            gEnd = true;
            continue;
        }
        if (ready == 0) return Got::Timeout;
        if (gWakeRead >= 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
        if (fds[0].revents == 0) continue;
        ssize_t got = read(STDIN_FILENO, gBuffer, sizeof gBuffer);
        if (got > 0) {
            gBufferAt = 0;
            gBufferEnd = static_cast<std::size_t>(got);
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // End of file, a hung-up terminal or a closed descriptor: no key will ever come.
            gEnd = true;
        }
    }
}

void Write(std::string_view bytes) {
    if (gMemory) {
        gMemoryOutput += bytes;
        return;
    }
    while (!bytes.empty()) {
        ssize_t written = write(gScreenFd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd fd = {gScreenFd, POLLOUT, 0};
            poll(&fd, 1, 1000);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the screen is gone; the program goes on as DOS did without a display
        }
    }
}

void WriteError(std::string_view bytes) {
    if (gMemory) {
        gMemoryErrors += bytes;
        return;
    }
    if (gScreenFd == STDERR_FILENO) return;
    while (!bytes.empty()) {
        ssize_t written = write(STDERR_FILENO, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (!(written < 0 && errno == EINTR)) {
            return;
        }
    }
}

void Sleep(int milliseconds) {
    if (gMemory) return;
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (gBreak) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return;
        pollfd fd = {gWakeRead, POLLIN, 0};
        if (poll(&fd, gWakeRead >= 0 ? 1 : 0, static_cast<int>(left.count())) > 0) {
            DrainWakePipe();
        }
    }
}

bool BreakRequested() {
    return gBreak != 0;
}

void ClearBreak() {
    gBreak = 0;
    if (gWakeRead >= 0) DrainWakePipe();
}

void RestoreKeyboard() {
    if (!gRawActive) return;
    gRawActive = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSavedModes);
}

} // namespace console::device
