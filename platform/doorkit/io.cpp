// Reading and writing the caller's link and the local screen without ever waiting inside a read
// or a write, and without changing the file status flags of a descriptor the host handed over:
// those flags belong to the open file that the host's own console or pump shares, and an
// O_NONBLOCK set there makes the host's writes fail. A terminal or pipe is opened again as the
// kit's own non-blocking open file; a socket is read and written with MSG_DONTWAIT; anything
// else (a regular file, /dev/null) or a descriptor that cannot be opened again is used as it is,
// after poll says it is ready.
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit::kit {
namespace {

// A terminal or pipe that poll calls ready to write takes this much without waiting.
constexpr std::size_t kPolledChunk = 256;

bool Ready(int fd, short events) {
    pollfd one{fd, events, 0};
    int n;
    do {
        n = ::poll(&one, 1, 0);
    } while (n < 0 && errno == EINTR);
    // A hang-up or error is for the read or write to report.
    return n > 0;
}

} // namespace

Io OpenIo(int fd, int access, bool kitsOwn) {
    Io io;
    io.fd = fd;
    if (fd < 0) return io;
    if (kitsOwn) return io; // opened non-blocking by the kit itself
    struct stat info {};
    if (::fstat(fd, &info) != 0) return io; // not open: the first read reports the lost carrier
    if (S_ISSOCK(info.st_mode)) {
        io.mode = IoMode::Socket;
        return io;
    }
    io.mode = IoMode::Polled;
    if (!::isatty(fd) && !S_ISFIFO(info.st_mode)) return io;
    io.chunked = true;
    // The same terminal or pipe, through an open file of the kit's own.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    int own = ::open(path.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) {
        io.fd = own;
        io.mode = IoMode::Own;
        io.owned = true;
        io.chunked = false;
    }
    return io;
}

void CloseIo(Io& io) {
    if (io.owned && io.fd >= 0) ::close(io.fd);
    io = Io{};
}

void MakeIoNonBlocking(const Io& io) {
    if (io.mode != IoMode::Own || io.fd < 0) return;
    int flags = ::fcntl(io.fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(io.fd, F_SETFL, flags | O_NONBLOCK);
}

ssize_t ReadIo(const Io& io, void* buffer, std::size_t size) {
    switch (io.mode) {
    case IoMode::Own: return ::read(io.fd, buffer, size);
    case IoMode::Socket: return ::recv(io.fd, buffer, size, MSG_DONTWAIT);
    case IoMode::Polled: break;
    }
    if (!Ready(io.fd, POLLIN)) {
        errno = EAGAIN;
        return -1;
    }
    return ::read(io.fd, buffer, size);
}

ssize_t WriteIo(const Io& io, const void* data, std::size_t size) {
    switch (io.mode) {
    case IoMode::Own: return ::write(io.fd, data, size);
    case IoMode::Socket: return ::send(io.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    case IoMode::Polled: break;
    }
    if (!Ready(io.fd, POLLOUT)) {
        errno = EAGAIN;
        return -1;
    }
    return ::write(io.fd, data, io.chunked && size > kPolledChunk ? kPolledChunk : size);
}

} // namespace doorkit::kit
