// The caller's link and the local screen: which descriptors they are in local mode (the
// terminal), for a caller on standard input and output, and for a serial device; raw mode and
// non-blocking I/O on them, put back at every end; and the carrier of a serial port.
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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
    ::fcntl(d.fd, F_SETFL, d.flags | O_NONBLOCK);
}

void SetLocalScreen(int fd, bool utf8, bool isLink) {
    Sink& local = S().local;
    local = Sink{};
    local.fd = fd;
    local.utf8 = utf8;
    local.isLink = isLink;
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
    d.flags = ::fcntl(fd, F_GETFL);
    if (d.flags < 0) return; // not open: the first read reports the lost carrier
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
        ::fcntl(it->fd, F_SETFL, it->flags);
    }
    if (forget) s.saved.clear();
}

void RetakeDescriptors() {
    for (const SavedDescriptor& d : S().saved) ApplyRaw(d);
}

void ChooseEarlyLocalScreen(std::string_view dropFilePath) {
    State& s = S();
    std::optional<bool> local;
    try {
        if (auto reader = dos::TextReader::TryOpen(dropFilePath)) {
            std::string line;
            for (int n = 1; n <= 4 && reader->ReadLine(line); ++n) {
                if (n == 4) local = PortDigits(line) == 0;
            }
            if (!local) local = true; // a port line missing reads as COM0
        }
    } catch (const dos::RunTimeError&) {
        // Only a look ahead: GetDorinfo meets the same file and reports what is wrong with it.
    }
    bool serial = !Environment("DOORKIT_PORT").empty();
    if (local.value_or(false)) {
        SetLocalScreen(STDOUT_FILENO, s.localUtf8, false);
    } else if (local.has_value() && !serial) {
        // A caller on standard output: nothing local may go there.
        s.earlyStdio = true;
        SetLocalScreen(OpenLocalScreenDevice(), s.localeUtf8, false);
    } else {
        // A serial caller, or no drop file yet: the door runs on the sysop's console.
        int fd = OpenLocalScreenDevice();
        if (fd >= 0) {
            SetLocalScreen(fd, s.localeUtf8, false);
        } else {
            SetLocalScreen(STDOUT_FILENO, s.localUtf8, false);
        }
    }
}

void OpenLink(bool localMode) {
    State& s = S();
    if (s.attached) return;
    CloseLink();
    if (localMode) {
        s.kind = LinkKind::Local;
        TakeDescriptor(STDIN_FILENO, true);
        TakeDescriptor(STDOUT_FILENO, true);
        s.sources.push_back(Source{STDIN_FILENO, true, true, KeyParser(s.localUtf8)});
        SetLocalScreen(STDOUT_FILENO, s.localUtf8, true);
        return;
    }
    std::string port = Environment("DOORKIT_PORT");
    if (!port.empty()) {
        int fd = OpenLocalScreenDevice();
        if (fd >= 0) {
            SetLocalScreen(fd, s.localeUtf8, false);
        } else {
            SetLocalScreen(STDOUT_FILENO, s.localeUtf8, false);
        }
        s.serialFd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (s.serialFd < 0) {
            s.serialPortMissing = true;
            return;
        }
        s.kind = LinkKind::Serial;
        TakeDescriptor(s.serialFd, true);
        s.sources.push_back(Source{s.serialFd, true, false, KeyParser(s.callerUtf8)});
        // The sysop's keyboard, when the door runs on a console.
        if (::isatty(STDIN_FILENO)) {
            TakeDescriptor(STDIN_FILENO, true);
            s.sources.push_back(Source{STDIN_FILENO, false, true, KeyParser(s.localeUtf8)});
        }
        s.caller = Sink{};
        s.caller.fd = s.serialFd;
        s.caller.utf8 = s.callerUtf8;
        s.caller.isLink = true;
        return;
    }
    s.kind = LinkKind::Stdio;
    TakeDescriptor(STDIN_FILENO, true);
    TakeDescriptor(STDOUT_FILENO, true);
    s.sources.push_back(Source{STDIN_FILENO, true, false, KeyParser(s.callerUtf8)});
    s.caller = Sink{};
    s.caller.fd = STDOUT_FILENO;
    s.caller.utf8 = s.callerUtf8;
    s.caller.isLink = true;
    SetLocalScreen(OpenLocalScreenDevice(), s.localeUtf8, false);
}

void CloseLink() {
    State& s = S();
    if (s.serialFd >= 0) ::close(s.serialFd);
    if (s.ownedLocalFd >= 0) ::close(s.ownedLocalFd);
    s.serialFd = -1;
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
    s.sources.push_back(Source{link.Input, true, link.Local, KeyParser(link.Utf8)});
    if (link.Local) {
        SetLocalScreen(link.Output, link.Utf8, true);
    } else {
        s.caller.fd = link.Output;
        s.caller.utf8 = link.Utf8;
        s.caller.isLink = true;
        SetLocalScreen(link.LocalScreen, s.localeUtf8, false);
        TakeDescriptor(link.LocalScreen, false);
    }
}

bool FossilPresent() {
    using namespace kit;
    State& s = S();
    switch (s.kind) {
    case LinkKind::Local: return true;
    case LinkKind::Stdio: RetakeDescriptors(); return true;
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
