// The output path: the exact bytes of SetColor, WriteText, WriteLine, NewLine, ClearScreen and
// MoveCursor for the caller and for the local screen, the local-only messages, code page 437 to
// UTF-8 where a side takes UTF-8, and the writing itself: never waiting in a write, with the
// 60-second stall limit (code 7) and a failed write as a lost carrier (code 1).
#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

// PC colours 0-7 to ANSI colour numbers.
constexpr char kAnsiColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// A local screen that does not keep up (a paused terminal) loses output beyond this.
constexpr std::size_t kLocalBacklog = 256 * 1024;
// With OutputBuffering the door goes on while the link takes its time, up to this much.
constexpr std::size_t kLinkBacklog = 64 * 1024;

bool AnsiCaller() {
    return S().call.AnsiOn;
}

std::string EncodeCaller(std::string_view bytes, bool utf8) {
    return utf8 ? cp437::ToUtf8(bytes) : std::string(bytes);
}

// The local screen is interpreted as a BBS caller's terminal would: a form feed clears it.
std::string EncodeLocal(std::string_view bytes, bool utf8) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\f') {
            out += EncodeCaller(bytes.substr(start, i - start), utf8);
            out += EncodeCaller(LocalClearBytes(), utf8);
            start = i + 1;
        }
    }
    out += EncodeCaller(bytes.substr(start), utf8);
    return out;
}

void Append(Sink& sink, std::string_view bytes) {
    if (sink.fd < 0 || sink.dead || bytes.empty()) return;
    if (sink.pending.empty()) sink.lastProgress = Clock::now();
    sink.pending.append(bytes);
    sink.used = true;
}

// A link that failed ends the call, unless the end is already under way; then, like a local
// screen that failed, it just takes nothing more.
void SinkFailed(Sink& sink, int code) {
    sink.pending.clear();
    if (sink.isLink && !S().ending) Terminate(code);
    sink.dead = true;
}

// Writes what the descriptor takes; with `wait`, until nothing is pending or the stall limit.
void Push(Sink& sink, bool wait) {
    State& s = S();
    while (!sink.pending.empty() && !sink.dead) {
        ssize_t n = WriteIo(sink.io, sink.pending.data(), sink.pending.size());
        if (n > 0) {
            sink.pending.erase(0, static_cast<std::size_t>(n));
            sink.lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return SinkFailed(sink, 1);
        if (!wait) return;
        // At the end the hook's farewell may meet a line that takes nothing: give up sooner.
        auto limit = s.ending ? std::min(s.times.OutputStall, std::chrono::milliseconds(5000))
                              : s.times.OutputStall;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sink.lastProgress +
                                                                          limit - Clock::now());
        if (left.count() <= 0) return SinkFailed(sink, sink.isLink ? 7 : 0);
        pollfd fds[2] = {{sink.io.fd, POLLOUT, 0}, {SignalFd(), POLLIN, 0}};
        int ready = ::poll(fds, SignalFd() >= 0 ? 2 : 1,
                           static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) return SinkFailed(sink, 1);
        if (fds[0].revents & (POLLERR | POLLNVAL)) return SinkFailed(sink, 1);
        if ((fds[0].revents & POLLHUP) && !(fds[0].revents & POLLOUT)) {
            return SinkFailed(sink, 1);
        }
        if (fds[1].revents & POLLIN) {
            DrainSignals();
            // A hang-up while the output waits ends the call now, not after the stall limit.
            WatchOutput();
        }
        if (!sink.isLink && !s.ending) {
            // The local screen never holds the door up for long.
            if (sink.pending.size() > kLocalBacklog) sink.pending.clear();
            return;
        }
    }
}

void PushAll(bool wait) {
    State& s = S();
    bool buffering = s.settings.OutputBuffering && !s.ending;
    Push(s.caller, wait || !buffering || s.caller.pending.size() > kLinkBacklog);
    bool localIsLink = s.local.isLink;
    if (localIsLink) {
        Push(s.local, wait || !buffering || s.local.pending.size() > kLinkBacklog);
    } else {
        Push(s.local, wait && s.ending);
    }
    if (!localIsLink && s.local.pending.size() > kLocalBacklog) s.local.pending.clear();
}

} // namespace

std::string ColorSequence(int background, int foreground, int blink) {
    foreground &= 15;
    background &= 7;
    char bold = foreground >= 8 ? '1' : '0';
    std::string seq = "\x1b[";
    if (blink) {
        seq += bold;
        seq += ";5";
    } else {
        seq += "0;";
        seq += bold;
    }
    seq += ";3";
    seq += kAnsiColour[foreground & 7];
    seq += ";4";
    seq += kAnsiColour[background];
    seq += 'm';
    return seq;
}

std::string LocalClearBytes() {
    std::string bytes(kit::kClearAndHome);
    if (S().statusShown) bytes += StatusLineBytes();
    return bytes;
}

void Emit(std::string_view callerBytes, std::string_view localBytes) {
    State& s = S();
    WatchOutput();
    if (s.kind == LinkKind::Telnet) {
        Append(s.caller, TelnetCodec::Escape(EncodeCaller(callerBytes, s.caller.utf8)));
    } else if (s.kind == LinkKind::Stdio || s.kind == LinkKind::Serial) {
        Append(s.caller, EncodeCaller(callerBytes, s.caller.utf8));
    }
    Append(s.local, EncodeLocal(localBytes, s.local.utf8));
    PushAll(false);
}

void EmitLocal(std::string_view localBytes) {
    State& s = S();
    Append(s.local, EncodeLocal(localBytes, s.local.utf8));
    PushAll(false);
}

void EmitRaw(std::string_view callerBytes) {
    Append(S().caller, callerBytes);
    PushAll(false);
}

void FlushAll() {
    PushAll(true);
}

} // namespace kit

using namespace kit;

void SetColor(int background, int foreground, int blink) {
    std::string seq = ColorSequence(background, foreground, blink);
    S().localAttribute = (foreground & 15) + 16 * (background & 7) + (blink ? 128 : 0);
    Emit(AnsiCaller() ? seq : std::string(), seq);
}

void WriteText(int background, int foreground, int blink, std::string_view text) {
    SetColor(background, foreground, blink);
    Emit(text, text);
}

void WriteLine(int background, int foreground, int blink, std::string_view text) {
    WriteText(background, foreground, blink, text);
    SetColor(0, 0, 0);
    NewLine();
    SetColor(background, foreground, blink);
}

void NewLine() {
    Emit("\r\n", "\r\n");
}

void ClearScreen() {
    State& s = S();
    // xterm-type terminals (and hosts that hand them the door's output) take a form feed as a
    // line feed, so an ANSI caller is cleared by the sequences as well, in the colours the local
    // screen is cleared in, and homed, which ESC[2J alone does not do there.
    std::string caller = s.settings.StatusLineOn || !AnsiCaller() ? "\f" : "";
    if (AnsiCaller()) caller += ColorSequence(0, 7, 0) + std::string(kit::kClearAndHome);
    s.localAttribute = 7;
    Emit(caller, ColorSequence(0, 7, 0) + LocalClearBytes());
}

void MoveCursor(int row, int column) {
    if (row < 1 || row > 25 || column < 1 || column > 80) return;
    std::string seq = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    Emit(AnsiCaller() ? seq : std::string(), seq);
}

void Flush() {
    FlushAll();
}

void Delay(int milliseconds) {
    FlushAll();
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void WriteLocal(std::string_view text) {
    EmitLocal(text);
}

void WriteLocalLine(std::string_view text) {
    EmitLocal(text);
    EmitLocal("\r\n");
}

void ClearLocalScreen() {
    S().localAttribute = 7;
    EmitLocal(ColorSequence(0, 7, 0) + LocalClearBytes());
}

void SetLocalColor(int background, int foreground) {
    S().localAttribute = (foreground & 15) + 16 * (background & 7);
    EmitLocal(ColorSequence(background, foreground, 0));
}

int LocalTextAttribute() {
    return S().localAttribute;
}

} // namespace doorkit
