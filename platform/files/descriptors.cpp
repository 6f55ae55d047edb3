// The checked open, read and write under the record and text files: EINTR retried, a failure
// turned into the run-time error of the public service that called.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos::detail {

int OpenFile(const std::string& path, int flags, const void* caller) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) FailErrno(errno, path, caller, (flags & O_CREAT) != 0);
    return fd;
}

void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path,
              const void* caller) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno(errno, path, caller, true);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t ReadSome(int fd, unsigned char* data, std::size_t size, const std::string& path,
                     const void* caller) {
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) FailErrno(errno, path, caller);
    }
}

} // namespace dos::detail
