// The private directory: made by mkdtemp (0700, a name no one could have taken first), checked
// to be this user's own directory, and removed with its contents however the work in it ended.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {
namespace {

// A fresh directory under `parent` (ending in "/" or empty), or empty when none can be made.
std::string MakeUnder(std::string parent, int& err) {
    std::string pattern = parent + "quillard-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        err = errno;
        return {};
    }
    struct stat st {};
    if (::lstat(pattern.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        err = EACCES;
        return {};
    }
    return pattern + "/";
}

std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory;
}

} // namespace

__attribute__((noinline)) PrivateDirectory PrivateDirectory::Make(std::string_view fallback) {
    const char* tmp = std::getenv("TMPDIR");
    int err = 0;
    std::string made = MakeUnder(WithSlash(tmp && *tmp ? tmp : "/tmp"), err);
    const std::string second = WithSlash(detail::Native(fallback));
    if (made.empty()) made = MakeUnder(second, err);
    if (made.empty()) FailErrno(err, second + "quillard-XXXXXX", QUILL_CALLER, true);
    return PrivateDirectory(made);
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : path_(std::move(other.path_)) {
    other.path_.clear();
}

PrivateDirectory::~PrivateDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace dos
