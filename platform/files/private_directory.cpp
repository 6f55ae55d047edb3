// The private directory: made by mkdtemp (0700, a name no one could have taken first), checked
// to be this user's own directory, and removed with its contents however the work in it ended.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {
namespace {

constexpr std::string_view kPrefix = "quillard-";

// The directories under `parent` that killed programs of this user left (their process is gone:
// SIGKILL runs no destructor), so that they do not pile up in the temporary directory.
void RemoveLeftBehind(const std::string& parent) {
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(parent.empty() ? "." : parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
        struct stat st {};
        if (pid <= 0 || ::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            continue;
        }
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// A fresh directory under `parent` (ending in "/" or empty), or empty when none can be made.
// Its name carries the process id, for RemoveLeftBehind.
std::string MakeUnder(std::string parent, int& err) {
    RemoveLeftBehind(parent);
    std::string pattern = parent + std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX";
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
    // Named without its final "/": with it, a link put in the directory's place (possible under
    // a fallback that others may write) would be followed and the target's files removed.
    std::error_code ignored;
    std::filesystem::remove_all(path_.substr(0, path_.size() - 1), ignored);
}

} // namespace dos
