// The caller's link and the local screen: which descriptors they are in local mode (the
// terminal), for a caller on standard input and output, on a serial device (DOORKIT_PORT or the
// terminal DOOR32.SYS hands over) and on the socket DOOR32.SYS hands over (spoken as telnet);
// raw mode on the terminals among them, put back at every end; and the carrier of a serial port.
#include <cerrno>
#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/doorkit/dropfile.h"
#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

int OpenLocalScreenDevice() {
    std::string path = Environment("DOORKIT_LOCAL");
    if (path.empty()) return -1;
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_APPEND);
    S().ownedLocalFd = fd;
    return fd;
}

void MakeRaw(termios& mode) {
    cfmakeraw(&mode);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
}

void ApplyRaw(const SavedDescriptor& d) {
    if (d.terminal && d.raw) {
        termios mode = d.mode;
        MakeRaw(mode);
        // TCSANOW keeps what the caller typed ahead.
        ::tcsetattr(d.fd, TCSANOW, &mode);
    }
}

// Descriptors the kit opened itself; every other one is the host's.
bool KitsOwn(int fd) {
    const State& s = S();
    return fd >= 0 && ((fd == s.serialFd && s.ownsSerialFd) || fd == s.ownedLocalFd);
}

void SetSink(Sink& sink, int fd, bool utf8, bool isLink) {
    CloseIo(sink.io);
    sink = Sink{};
    sink.fd = fd;
    sink.io = OpenIo(fd, O_WRONLY, KitsOwn(fd));
    sink.utf8 = utf8;
    sink.isLink = isLink;
}

void SetLocalScreen(int fd, bool utf8, bool isLink) {
    SetSink(S().local, fd, utf8, isLink);
}

void AddSource(Source source) {
    source.io = OpenIo(source.fd, O_RDONLY, KitsOwn(source.fd));
    S().sources.push_back(std::move(source));
}

} // namespace

void TakeDescriptor(int fd, bool rawMode) {
    if (fd < 0) return;
    State& s = S();
    for (const SavedDescriptor& d : s.saved) {
        if (d.fd == fd) return;
    }
    SavedDescriptor d;
    d.fd = fd;
    if (::fcntl(fd, F_GETFD) < 0) return; // not open: the first read reports the lost carrier
    d.raw = rawMode;
    d.terminal = ::isatty(fd) && ::tcgetattr(fd, &d.mode) == 0;
    s.saved.push_back(d);
    ApplyRaw(d);
}

// In reverse order: standard input and output are often one terminal (and one open file), so
// the first one taken holds the true original mode and must be put back last.
void RestoreDescriptors(bool forget) {
    State& s = S();
    for (auto it = s.saved.rbegin(); it != s.saved.rend(); ++it) {
        if (it->terminal) {
            termios mode = it->mode;
            // Without HUPCL closing the port leaves DTR up, so the caller stays on line for the
            // BBS.
            if (it->fd == s.serialFd && s.settings.KeepFossilOpen) mode.c_cflag &= ~HUPCL;
            ::tcsetattr(it->fd, TCSADRAIN, &mode);
        }
    }
    if (forget) s.saved.clear();
}

void RetakeDescriptors() {
    State& s = S();
    for (const SavedDescriptor& d : s.saved) ApplyRaw(d);
    for (const Source& source : s.sources) MakeIoNonBlocking(source.io);
    MakeIoNonBlocking(s.caller.io);
    MakeIoNonBlocking(s.local.io);
}

namespace {

bool IsOpenSocket(long fd) {
    struct stat info {};
    return fd >= 0 && fd <= INT_MAX && ::fstat(static_cast<int>(fd), &info) == 0 &&
           S_ISSOCK(info.st_mode);
}

bool IsTerminal(long fd) {
    return fd >= 0 && fd <= INT_MAX && ::isatty(static_cast<int>(fd));
}

bool SameFile(int a, int b) {
    struct stat first {
    }, second{};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Beside a caller on a serial line or a socket the door runs on the sysop's console: the local
// screen is DOORKIT_LOCAL, else standard output, unless that is the caller's line itself.
void SetConsoleLocalScreen(int linkFd) {
    State& s = S();
    int fd = OpenLocalScreenDevice();
    if (fd >= 0) {
        SetLocalScreen(fd, s.localeUtf8, false);
    } else if (linkFd >= 0 && SameFile(STDOUT_FILENO, linkFd)) {
        SetLocalScreen(-1, s.localeUtf8, false);
    } else {
        SetLocalScreen(STDOUT_FILENO, s.localeUtf8, false);
    }
}

// The sysop's keyboard, when the door runs on a console that is not the caller's line.
void AddLocalKeyboard(int linkFd) {
    State& s = S();
    if (!::isatty(STDIN_FILENO) || SameFile(STDIN_FILENO, linkFd)) return;
    TakeDescriptor(STDIN_FILENO, true);
    AddSource(Source{STDIN_FILENO, false, true, KeyParser(s.localeUtf8)});
}

void SetCallerSink(int fd) {
    SetSink(S().caller, fd, S().callerUtf8, true);
}

void OpenSerialLink(int handedOver) {
    State& s = S();
    SetConsoleLocalScreen(handedOver);
    if (handedOver >= 0) {
        s.serialFd = handedOver;
        s.ownsSerialFd = false;
    } else {
        std::string port = Environment("DOORKIT_PORT");
        s.serialFd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        s.ownsSerialFd = s.serialFd >= 0;
        if (s.serialFd < 0) {
            s.serialPortMissing = true;
            return;
        }
    }
    s.kind = LinkKind::Serial;
    TakeDescriptor(s.serialFd, true);
    AddSource(Source{s.serialFd, true, false, KeyParser(s.callerUtf8)});
    AddLocalKeyboard(s.serialFd);
    SetCallerSink(s.serialFd);
}

void OpenTelnetLink(int socket) {
    State& s = S();
    SetConsoleLocalScreen(socket);
    s.kind = LinkKind::Telnet;
    Source source(socket, true, false, KeyParser(s.callerUtf8), true);
    std::string offer = source.codec.Offer();
    AddSource(source);
    AddLocalKeyboard(socket);
    SetCallerSink(socket);
    EmitRaw(offer);
}

} // namespace

std::optional<LinkKind> LinkSetting() {
    std::string value = Environment("DOORKIT_LINK");
    std::string lower = LowerAscii(value);
    if (lower.empty()) return std::nullopt;
    if (lower == "stdio") return LinkKind::Stdio;
    if (lower == "socket") return LinkKind::Telnet;
    if (lower == "local") return LinkKind::Local;
    // Falling back to the drop file's comm type is what the setting is there to prevent.
    throw DropFileFault{"DOORKIT_LINK holds \"" + DropLines::Shown(value) +
                        "\", not stdio, socket or local"};
}

LinkChoice ChooseLink(const DropFile& drop) {
    // Some hosts write comm type 0 for every remote caller, with the socket on line 2.
    std::optional<LinkKind> setting = LinkSetting();
    if (setting == LinkKind::Local) return {LinkKind::Local, -1};
    if (setting == LinkKind::Stdio) return {LinkKind::Stdio, -1};
    if (setting == LinkKind::Telnet) {
        if (drop.kind != DropKind::Door32) {
            throw DropFileFault{drop.path +
                                " is no DOOR32.SYS, whose line 2 DOORKIT_LINK=socket takes"};
        }
        if (!IsOpenSocket(drop.handle)) {
            throw DropFileFault{drop.path + " line 2 (comm or socket handle) holds " +
                                std::to_string(drop.handle) +
                                ", not a socket of the door's, as DOORKIT_LINK=socket needs"};
        }
        return {LinkKind::Telnet, static_cast<int>(drop.handle)};
    }
    if (drop.local) return {LinkKind::Local, -1};
    // Hosts that write a handle but hand the caller over on standard input and output leave a
    // number that is no socket (or no terminal) here.
    if (drop.kind == DropKind::Door32 && drop.commType == 2 && IsOpenSocket(drop.handle)) {
        return {LinkKind::Telnet, static_cast<int>(drop.handle)};
    }
    if (drop.kind == DropKind::Door32 && drop.commType == 1 && IsTerminal(drop.handle)) {
        return {LinkKind::Serial, static_cast<int>(drop.handle)};
    }
    if (!Environment("DOORKIT_PORT").empty()) return {LinkKind::Serial, -1};
    return {LinkKind::Stdio, -1};
}

void ChooseEarlyLocalScreen() {
    State& s = S();
    std::optional<LinkChoice> choice;
    try {
        if (std::optional<std::string> path = FindDropFile("", 0)) {
            if (auto lines = ReadDropLines(*path))
                choice = ChooseLink(ParseDropFile(*path, *lines));
        }
    } catch (const DropFileFault&) {
        // Only a look ahead: GetDorinfo meets the same file and reports what is wrong with it.
    } catch (const dos::RunTimeError&) {
    }
    LinkKind kind = choice ? choice->kind : LinkKind::None;
    if (kind == LinkKind::Local) {
        SetLocalScreen(STDOUT_FILENO, s.localUtf8, false);
    } else if (kind == LinkKind::Stdio) {
        // A caller on standard output: nothing local may go there.
        s.earlyStdio = true;
        SetLocalScreen(OpenLocalScreenDevice(), s.localeUtf8, false);
    } else if (kind == LinkKind::None) {
        // No drop file yet: the door runs on the sysop's console.
        int fd = OpenLocalScreenDevice();
        if (fd >= 0) {
            SetLocalScreen(fd, s.localeUtf8, false);
        } else {
            SetLocalScreen(STDOUT_FILENO, s.localUtf8, false);
        }
    } else {
        SetConsoleLocalScreen(choice->fd);
    }
}

namespace {

void OpenChosenLink(const LinkChoice& choice);

// For the debug log: where the caller and the local screen are.
void LogLink() {
    const State& s = S();
    std::string text;
    switch (s.kind) {
    case LinkKind::Local: text = "local mode on the terminal"; break;
    case LinkKind::Stdio: text = "caller on standard input and output"; break;
    case LinkKind::Serial:
        text = "caller on serial descriptor " + std::to_string(s.serialFd) +
               (s.ownsSerialFd ? " (DOORKIT_PORT " + Environment("DOORKIT_PORT") + ")" : "");
        break;
    case LinkKind::Telnet:
        text = "caller on socket " + std::to_string(s.caller.fd) + ", telnet";
        break;
    case LinkKind::None:
        text = s.serialPortMissing
                   ? "no link: DOORKIT_PORT " + Environment("DOORKIT_PORT") + " does not open"
                   : "no link";
        break;
    }
    text += s.caller.utf8 ? ", UTF-8" : ", code page 437";
    text += s.local.fd < 0 ? "; no local screen"
                           : "; local screen on descriptor " + std::to_string(s.local.fd);
    DebugLog("link: " + text);
}

} // namespace

void OpenLink(const LinkChoice& choice) {
    State& s = S();
    if (s.attached) return;
    OpenChosenLink(choice);
    LogLink();
}

namespace {

void OpenChosenLink(const LinkChoice& choice) {
    State& s = S();
    CloseLink();
    switch (choice.kind) {
    case LinkKind::Local:
        s.kind = LinkKind::Local;
        TakeDescriptor(STDIN_FILENO, true);
        TakeDescriptor(STDOUT_FILENO, true);
        AddSource(Source{STDIN_FILENO, true, true, KeyParser(s.localUtf8)});
        SetLocalScreen(STDOUT_FILENO, s.localUtf8, true);
        return;
    case LinkKind::Serial: return OpenSerialLink(choice.fd);
    case LinkKind::Telnet: return OpenTelnetLink(choice.fd);
    case LinkKind::Stdio:
    case LinkKind::None: break;
    }
    s.kind = LinkKind::Stdio;
    TakeDescriptor(STDIN_FILENO, true);
    TakeDescriptor(STDOUT_FILENO, true);
    AddSource(Source{STDIN_FILENO, true, false, KeyParser(s.callerUtf8)});
    SetCallerSink(STDOUT_FILENO);
    SetLocalScreen(OpenLocalScreenDevice(), s.localeUtf8, false);
}

} // namespace

void CloseLink() {
    State& s = S();
    for (Source& source : s.sources) CloseIo(source.io);
    CloseIo(s.caller.io);
    CloseIo(s.local.io);
    if (s.serialFd >= 0 && s.ownsSerialFd) ::close(s.serialFd);
    if (s.ownedLocalFd >= 0) ::close(s.ownedLocalFd);
    s.serialFd = -1;
    s.ownsSerialFd = false;
    s.ownedLocalFd = -1;
    s.sources.clear();
    s.caller = Sink{};
    s.local = Sink{};
    s.kind = LinkKind::None;
}

bool CarrierPresent() {
    State& s = S();
    if (s.kind != LinkKind::Serial) return true;
    int bits = 0;
    // A device without modem lines (a pseudo-terminal standing in for a port) has no DCD to lose.
    if (::ioctl(s.serialFd, TIOCMGET, &bits) < 0) return true;
    return (bits & TIOCM_CAR) != 0;
}

} // namespace kit

void AttachLink(const LinkDescriptors& link) {
    using namespace kit;
    State& s = S();
    CloseLink();
    s.attached = true;
    s.kind = link.Local ? LinkKind::Local : LinkKind::Stdio;
    TakeDescriptor(link.Input, true);
    TakeDescriptor(link.Output, true);
    AddSource(Source{link.Input, true, link.Local, KeyParser(link.Utf8)});
    if (link.Local) {
        SetLocalScreen(link.Output, link.Utf8, true);
    } else {
        SetSink(s.caller, link.Output, link.Utf8, true);
        SetLocalScreen(link.LocalScreen, s.localeUtf8, false);
    }
}

bool FossilPresent() {
    using namespace kit;
    State& s = S();
    switch (s.kind) {
    case LinkKind::Local: return true;
    case LinkKind::Stdio:
    case LinkKind::Telnet: RetakeDescriptors(); return true;
    case LinkKind::Serial: {
        RetakeDescriptors();
        termios mode{};
        if (::tcgetattr(s.serialFd, &mode) == 0) {
            if (s.settings.OutputBuffering) {
                mode.c_cflag &= ~CRTSCTS;
            } else {
                mode.c_cflag |= CRTSCTS;
            }
            ::tcsetattr(s.serialFd, TCSANOW, &mode);
        }
        return true;
    }
    case LinkKind::None: return s.call.LocalMode && !s.serialPortMissing;
    }
    return false;
}

} // namespace doorkit
