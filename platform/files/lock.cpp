// The listing lock: an exclusive POSIX record lock on a lock file, waited for a bounded time.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {
namespace {

std::function<void()>& WaitCheck() {
    static std::function<void()> check;
    return check;
}

} // namespace

void SetLockWaitCheck(std::function<void()> check) {
    WaitCheck() = std::move(check);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}
FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}
FileLock::~FileLock() {
    // Closing the descriptor releases the record lock.
    if (fd_ >= 0) ::close(fd_);
}

__attribute__((noinline)) std::optional<FileLock>
FileLock::Acquire(std::string_view path, std::chrono::milliseconds wait) {
    const void* caller = QUILL_CALLER;
    std::string real;
    int fd = -1;
    for (int round = 0;; ++round) {
        real = ResolveName(path);
        fd = ::open(real.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        const int err = errno;
        // Never opened through a link: one in the lock's place is not ours and is removed. The
        // lock file itself is never removed, or two nodes could lock two files.
        struct stat st {};
        if (err == ELOOP && round < 3 && ::lstat(real.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            ::unlink(real.c_str());
            continue;
        }
        FailErrno(err, real, caller, true);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(kAccessDenied, real, "not a regular file", caller);
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // A POSIX record lock, not flock(): it holds on network file systems too.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &fl) == 0) return FileLock(fd);
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
            int err = errno;
            ::close(fd);
            FailErrno(err, real, caller);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return std::nullopt;
        }
        if (WaitCheck()) {
            try {
                WaitCheck()();
            } catch (...) {
                ::close(fd);
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<long> FileLock::Holder(std::string_view path) {
    const std::string real = ResolveName(path);
    const int fd = ::open(real.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool asked = ::fcntl(fd, F_GETLK, &fl) == 0;
    ::close(fd);
    // A holder in another PID namespace shows as 0: no process to name.
    if (!asked || fl.l_type == F_UNLCK || fl.l_pid <= 0) return std::nullopt;
    return static_cast<long>(fl.l_pid);
}

__attribute__((noinline)) std::chrono::milliseconds LockWait() {
    constexpr double kLongest = 24.0 * 60 * 60; // a day: longer is no wait but a hang
    const char* value = std::getenv("QUILLARD_LOCKWAIT");
    if (value == nullptr || *value == '\0') return std::chrono::seconds(30);
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    while (end != nullptr && *end == ' ') ++end;
    // Cast to an integer, a NaN or a value past its range is undefined: a sysop's typing
    // mistake is refused by name, and a huge or infinite wait is held to a day.
    if (end == value || *end != '\0' || std::isnan(seconds)) {
        Fail(kBadNumericFormat, "QUILLARD_LOCKWAIT",
             "not a number of seconds: \"" + std::string(value) + "\"", QUILL_CALLER);
    }
    const double held = std::clamp(seconds, 0.0, kLongest);
    return std::chrono::milliseconds(static_cast<long long>(held * 1000));
}

} // namespace dos
