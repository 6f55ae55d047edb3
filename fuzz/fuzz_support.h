// What the fuzz targets share: the fuzzer's bytes as a file that the platform's readers open by
// name (a memory file, so no disk is touched per run), a scratch directory for what they write,
// and a quiet console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

// A file in memory holding given bytes, named by a path that open() follows.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("fuzz", 0)) {
        if (fd_ < 0) std::abort();
        // A file of the process's own that no one else may write, as a command file must be.
        if (::fchmod(fd_, 0600) != 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& Path() const { return path_; }

    void Set(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    int fd_;
    std::string path_;
};

// A directory of its own, made once per process and removed when it ends, so that replaying the
// seeds in the suite leaves nothing behind.
inline const std::string& ScratchDirectory() {
    // Never destroyed: the removal at exit still needs the name.
    static const std::string& dir = *[] {
        char pattern[] = "/tmp/quill-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDirectory(), ignored);
        });
        return new std::string(pattern);
    }();
    return dir;
}

// The scratch directory as the current one for the length of one input, for a reader that takes
// a fixed name there. The way back matters: libFuzzer reads its inputs by the paths it was given,
// which may be relative to where it started.
class InScratchDirectory {
  public:
    InScratchDirectory() : back_(::open(".", O_RDONLY | O_DIRECTORY)) {
        if (back_ < 0 || ::chdir(ScratchDirectory().c_str()) != 0) std::abort();
    }
    ~InScratchDirectory() {
        if (::fchdir(back_) != 0) std::abort();
        ::close(back_);
    }
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

  private:
    int back_;
};

// The tool's screens go to standard output; thousands of runs a second must not flood it.
inline void SilenceStandardOutput() {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

// A fuzz target asserts what must always hold; a broken rule is a finding like a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "broken rule: %s (%s:%d)\n", #condition, __FILE__, __LINE__);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace fuzz
