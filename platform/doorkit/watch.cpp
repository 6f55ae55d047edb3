// The watch on the call, which every key wait and every write runs: hang-up, interrupt and
// takeover signals, the carrier of a serial port, the minutes left, and while waiting for a key
// the exit semaphore and the caller's inactivity (a beep a minute before the end, three just
// before it).
// Signal handlers only set a flag and wake the key wait; the watch acts on the flags on the main
// thread, so the exit hook never runs inside a handler.
#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

volatile std::sig_atomic_t hangupFlag = 0;
volatile std::sig_atomic_t interruptFlag = 0;
volatile std::sig_atomic_t takeoverFlag = 0;
volatile std::sig_atomic_t takeoverBy = 0; // the newer door's process, 0 when not known
volatile std::sig_atomic_t runningChild = 0;
volatile std::sig_atomic_t stuckTimerArmed = 0;
int wakeRead = -1;
int wakeWrite = -1;

// How long the door has to end on its own after an end signal before it is ended from the
// handler: enough for the exit hook's logs and farewell.
constexpr unsigned kStuckEndSeconds = 15;

// The door did not end in time after an end signal: it is blocked where the watch never runs
// (an open, a write, a program that will not end). Only async-signal-safe calls from here: the
// program is killed, the terminals get their modes back at once, and the code stands as status.
extern "C" void OnStuckEnd(int) {
    if (runningChild > 0) ::kill(static_cast<pid_t>(runningChild), SIGKILL);
    for (const SavedDescriptor& d : S().saved) {
        if (d.terminal) ::tcsetattr(d.fd, TCSANOW, &d.mode);
    }
    ::_exit(hangupFlag || takeoverFlag ? 1 : 255);
}

extern "C" void OnSignal(int signal, siginfo_t* info, void*) {
    int saved = errno;
    if (signal == SIGHUP) {
        hangupFlag = 1;
    } else if (signal == SIGUSR1) {
        takeoverBy = info ? static_cast<std::sig_atomic_t>(info->si_pid) : 0;
        takeoverFlag = 1;
    } else {
        interruptFlag = 1;
    }
    if (!stuckTimerArmed) {
        stuckTimerArmed = 1;
        ::alarm(kStuckEndSeconds);
    }
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// When the beeps come: a minute before the end and just before it, scaled down for limits too
// short to leave a minute (a test's, or a sysop's very short one).
milliseconds FirstBeepAt(milliseconds limit) {
    return std::max(limit - milliseconds(60000), limit / 2);
}
milliseconds LastBeepsAt(milliseconds limit) {
    return std::max(limit - milliseconds(10000), limit * 9 / 10);
}

bool SemaphorePresent() {
    return dos::FileExists("RAXIT." + S().settings.NodeNumber);
}

void CountMinutes(Clock::time_point now) {
    State& s = S();
    if (!s.clockRunning) return;
    while (now - s.minuteStart >= s.times.Minute) {
        s.minuteStart += s.times.Minute;
        --s.call.MinutesLeft;
    }
}

} // namespace

void InstallSignalHandlers() {
    if (wakeRead < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    sigemptyset(&action.sa_mask);
    // Restarting keeps the door's file operations (a lock wait) from failing with EINTR; the
    // key wait is woken by the pipe, not by the interruption.
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGUSR1}) ::sigaction(signal, &action, nullptr);
    struct sigaction stuck {};
    stuck.sa_handler = OnStuckEnd;
    sigemptyset(&stuck.sa_mask);
    ::sigaction(SIGALRM, &stuck, nullptr);
    CancelStuckEndTimer();
    // A closed connection shows as EPIPE on the write, which the output path turns into code 1.
    std::signal(SIGPIPE, SIG_IGN);
    dos::IgnoreFileSizeSignal();
    hangupFlag = 0;
    interruptFlag = 0;
    takeoverFlag = 0;
    takeoverBy = 0;
}

void CancelStuckEndTimer() {
    ::alarm(0);
    stuckTimerArmed = 0;
}

void SetRunningChild(int pid) {
    runningChild = pid;
}

int SignalFd() {
    return wakeRead;
}

void DrainSignals() {
    char buffer[64];
    while (wakeRead >= 0 && ::read(wakeRead, buffer, sizeof buffer) > 0) {
    }
}

bool HangupSignalled() {
    return hangupFlag != 0;
}
bool InterruptSignalled() {
    return interruptFlag != 0;
}
bool TakeoverSignalled() {
    return takeoverFlag != 0;
}

void StartClock() {
    State& s = S();
    s.clockRunning = true;
    s.minuteStart = Clock::now();
    s.statusMinute = s.minuteStart;
}

void NoteKey() {
    ResetIdle();
}

void ResetIdle() {
    State& s = S();
    s.idleStart = Clock::now();
    s.idleBeeps = 0;
}

void WatchOutput() {
    State& s = S();
    if (s.ending) return;
    if (takeoverFlag) {
        s.exitInfo.NodeTakenOver = true;
        s.exitInfo.Detail = "a newer door started on node " + s.settings.NodeNumber;
        if (takeoverBy > 0) s.exitInfo.Detail += ", process " + std::to_string(takeoverBy);
        Terminate(1);
    }
    if (hangupFlag) Terminate(1);
    if (interruptFlag) Terminate(255);
    if (!CarrierPresent()) Terminate(1);
    CountMinutes(Clock::now());
    if (s.clockRunning && s.call.MinutesLeft <= 0) Terminate(2);
}

void WatchKeyWait() {
    State& s = S();
    if (s.ending) return;
    WatchOutput();
    if (SemaphorePresent()) Terminate(8);
    milliseconds limit = s.idleLimit;
    milliseconds idle = duration_cast<milliseconds>(Clock::now() - s.idleStart);
    if (idle >= limit) Terminate(3);
    if (s.idleBeeps == 0 && idle >= FirstBeepAt(limit)) {
        s.idleBeeps = 1;
        Emit("\a", "\a");
        FlushAll();
    }
    if (s.idleBeeps == 1 && idle >= LastBeepsAt(limit)) {
        s.idleBeeps = 2;
        Emit("\a\a\a", "\a\a\a");
        FlushAll();
    }
    RefreshStatusIfDue();
}

int WatchTimeout() {
    State& s = S();
    Clock::time_point now = Clock::now();
    milliseconds wait(1000);
    milliseconds limit = s.idleLimit;
    milliseconds next = s.idleBeeps == 0   ? FirstBeepAt(limit)
                        : s.idleBeeps == 1 ? LastBeepsAt(limit)
                                           : limit;
    wait = std::min(wait, next - duration_cast<milliseconds>(now - s.idleStart));
    if (s.clockRunning) {
        wait = std::min(wait, duration_cast<milliseconds>(s.minuteStart + s.times.Minute - now));
    }
    return static_cast<int>(std::max<milliseconds::rep>(wait.count(), 0) + 1);
}

} // namespace kit

void WatchCall() {
    kit::WatchOutput();
}

} // namespace doorkit
