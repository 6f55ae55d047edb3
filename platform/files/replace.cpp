// The atomic replacement: a fully written temporary file takes the target's name in one rename,
// with the file and then its directory flushed to disk.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {

using detail::SplitDirectory;

bool SyncEnabled() {
    static const bool enabled = std::getenv("QUILLARD_NOFSYNC") == nullptr;
    return enabled;
}

__attribute__((noinline)) void CommitReplacement(RecordFile& temp, std::string_view targetPath) {
    const void* caller = QUILL_CALLER;
    std::string tempPath = temp.Path();
    if (SyncEnabled()) temp.Sync();
    temp.Close();
    std::string target = ResolveName(targetPath);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) FailErrno(errno, target, caller, true);
    if (SyncEnabled()) {
        // The rename itself reaches the disk only with the directory.
        std::string name;
        std::string dir = SplitDirectory(target, name);
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
}

} // namespace dos
