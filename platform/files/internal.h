// What the file services' sources share and nothing outside them uses: the buffer size, the
// caller's address for run-time errors, path splitting, and the checked open, read and write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/files.h"

// The return address of the public file service, so a run-time error names the caller's line.
#define QUILL_CALLER __builtin_return_address(0)

namespace dos::detail {

constexpr std::size_t kBufferSize = 64 * 1024;

// The one owner of an open descriptor under the record and text files: moved, never copied, and
// closed exactly once, by Close or on destruction. Standard input and output are held unowned,
// so they are never closed.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd, bool owned = true) : fd_(fd), owned_(owned) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes it now: 0, or -1 with errno set when close(2) failed. Not ours: 0, left open.
    int Close();
    // Hands the descriptor to a new owner, unclosed.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
    bool owned_ = true;
};

// The directory part of `path` (with its trailing "/", or empty) and, in `name`, the last part.
std::string SplitDirectory(std::string_view path, std::string& name);

// Every entry of the directory of `path` whose name is the last component of `path` without
// regard to case, as paths: the exact spelling first, then the others in byte order.
std::vector<std::string> CaseVariants(std::string_view path);

// Creates `path` new for writing (`access` is O_WRONLY or O_RDWR) and gives the path it made:
// every case variant that stood there is removed first (a link is removed, never followed) and
// the file is opened with O_CREAT|O_EXCL|O_NOFOLLOW, so no write can reach another file. It keeps
// the spelling of the variant the lookup finds. A replaced regular file gives the new one its
// mode and, where the process may set it, its group; otherwise the umask rules. A device
// under the name (never a planted link) is opened as it is.
int CreateNew(std::string_view path, int access, std::string& made, const void* caller);

// Gives the file open on `fd` the permission bits and group of the regular file `st` describes;
// a group the process may not set is left as it is.
void KeepModeOf(int fd, const struct stat& st);

// DOS paths may arrive with backslashes (a sysop's habit); POSIX wants slashes.
std::string Native(std::string_view path);

// The open for reading of every file read: see platform/files/trust.h. A descriptor, or -1 with
// `err` set; a file refused by the rule gives ENOENT, as an absent one, and is told.
int OpenToRead(const std::string& path, ReadTrust trust, int& err);

// open(2) with O_CLOEXEC, mode 0666 less the umask; a failure is the run-time error of `caller`.
int OpenFile(const std::string& path, int flags, const void* caller);

void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path,
              const void* caller);

// One read(2), retried on EINTR; 0 at the end.
std::size_t ReadSome(int fd, unsigned char* data, std::size_t size, const std::string& path,
                     const void* caller);

} // namespace dos::detail
