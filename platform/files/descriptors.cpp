// The descriptor that the record and text files own, and the checked open, read and write under
// them: EINTR retried, a failure turned into the run-time error of the public service that
// called; the creation of a file new.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos::detail {

Descriptor::Descriptor(Descriptor&& other) noexcept : fd_(other.fd_), owned_(other.owned_) {
    other.fd_ = -1;
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        owned_ = other.owned_;
        other.fd_ = -1;
    }
    return *this;
}

Descriptor::~Descriptor() {
    Close();
}

int Descriptor::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd < 0 || !owned_) return 0;
    return ::close(fd);
}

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

int CreateNew(std::string_view path, int access, std::string& made, const void* caller) {
    const std::string native = Native(path);
    // The spelling an existing file has is kept, as a rewrite in place kept it.
    made = ResolveName(native);
    struct stat old {};
    const bool replacing = ::lstat(made.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A planted link's capitals are not the file's: the name is then used as spelled.
    if (!replacing) made = native;
    // Another user of a shared directory can plant a name again between the removal and the
    // open; O_EXCL then refuses, and a few rounds outlast a race that is not meant.
    for (int round = 0;; ++round) {
        DeleteWithVariants(native);
        int fd = ::open(made.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (replacing) KeepModeOf(fd, old);
            return fd;
        }
        int err = errno;
        struct stat st {};
        if (err == EEXIST && ::lstat(made.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
            !S_ISLNK(st.st_mode)) {
            // A device (a sysop's /dev/null): written as it is; never blocks to open.
            fd = ::open(made.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                return fd;
            }
            err = errno;
        }
        if (err != EEXIST || round == 3) FailErrno(err, made, caller, true);
    }
}

void KeepModeOf(int fd, const struct stat& st) {
    // Permission bits only: a set-id bit is never carried over.
    ::fchmod(fd, st.st_mode & 0777);
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
}

} // namespace dos::detail
