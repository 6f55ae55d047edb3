// The lock that serialises changes of the listing between nodes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace dos {

// An exclusive POSIX record lock on a lock file, held until destruction.
class FileLock {
  public:
    // Waits at most `wait` for the lock; nullopt when it could not be had in time.
    static std::optional<FileLock> Acquire(std::string_view path, std::chrono::milliseconds wait);
    // The process that holds the lock on `path` now, when another one does and the system names
    // it. Only while this process holds no lock of its own on the file: closing the descriptor
    // that asks would release that.
    static std::optional<long> Holder(std::string_view path);

    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// How long writers wait for the listing lock: QUILLARD_LOCKWAIT seconds, 30 by default, held
// between 0 and a day. A value that is not a number is run-time error 106 naming the setting.
std::chrono::milliseconds LockWait();

// Run between the tries of every lock wait. The door's ends the call there as its key wait would
// (a hang-up, an end signal, a newer door on the node), with its log line, instead of leaving a
// long wait to the end timer. It may throw; the waiting lock file is closed then.
void SetLockWaitCheck(std::function<void()> check);

} // namespace dos
