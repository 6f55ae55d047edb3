// Names: the data directory, joining paths, the case-insensitive lookup of the last path
// component, existence and size, delete (a link removed, never followed), the file a call made,
// and the DOS rename that never replaces.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/internal.h"

namespace dos {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

namespace detail {

std::string SplitDirectory(std::string_view path, std::string& name) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        name = std::string(path);
        return {};
    }
    name = std::string(path.substr(slash + 1));
    return std::string(path.substr(0, slash + 1));
}

std::string Native(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::vector<std::string> CaseVariants(std::string_view path) {
    std::string name;
    std::string dir = SplitDirectory(path, name);
    std::vector<std::string> found;
    if (name.empty()) return found;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    while (dirent* e = ::readdir(d)) {
        if (SameIgnoringCase(e->d_name, name)) found.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    // The exact spelling first, then the others in byte order: the order in which a name is
    // looked up.
    auto exact = std::find(found.begin(), found.end(), name);
    if (exact != found.end()) std::rotate(found.begin(), exact, exact + 1);
    for (std::string& variant : found) variant = dir + variant;
    return found;
}

} // namespace detail

using detail::Native;
using detail::SplitDirectory;

std::string DataDirectoryFromEnvironment() {
    const char* value = std::getenv("QUILLARD");
    if (value == nullptr || *value == '\0') return "/";
    std::string dir = value;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string out(directory);
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += name;
    return out;
}

std::string ResolveName(std::string_view path) {
    std::string native = Native(path);
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0) return native;
    std::vector<std::string> variants = detail::CaseVariants(native);
    return variants.empty() ? native : variants.front();
}

int DeleteWithVariants(std::string_view path) {
    int removed = 0;
    for (const std::string& variant : detail::CaseVariants(Native(path))) {
        struct stat st {};
        if (::lstat(variant.c_str(), &st) != 0) continue;
        // unlink() never follows: a planted link goes, its target stays untouched. A FIFO goes
        // too: whoever holds its other end would read what is written or feed what is read.
        const bool removable = S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) || S_ISFIFO(st.st_mode);
        if (removable && ::unlink(variant.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

std::optional<std::string> FindFileMadeSince(std::string_view path,
                                             std::chrono::system_clock::time_point since) {
    // File times come from a coarse clock that may lag the one `since` was read from.
    const auto earliest = std::chrono::system_clock::to_time_t(since - std::chrono::seconds(1));
    for (const std::string& variant : detail::CaseVariants(Native(path))) {
        struct stat st {};
        if (::lstat(variant.c_str(), &st) != 0) continue;
        // A link, another user's file, or a second name of an older file (a hard link to a
        // private file) were not made here.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) continue;
        if (st.st_mtim.tv_sec < earliest) continue;
        return variant;
    }
    return std::nullopt;
}

bool FileExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolveName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
    struct stat st {};
    if (::stat(ResolveName(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

__attribute__((noinline)) void DeleteFile(std::string_view path) {
    std::string real = ResolveName(path);
    if (::unlink(real.c_str()) != 0) FailErrno(errno, real, QUILL_CALLER, true);
}

bool DeleteIfExists(std::string_view path) {
    std::string real = ResolveName(path);
    return ::unlink(real.c_str()) == 0;
}

__attribute__((noinline)) void RenameFile(std::string_view from, std::string_view to) {
    std::string source = ResolveName(from);
    std::string target = ResolveName(to);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) FailErrno(errno, source, QUILL_CALLER);
    // DOS refuses to rename over an existing file; link() gives that refusal atomically.
    if (::lstat(target.c_str(), &st) == 0) {
        Fail(kAccessDenied, target, "target file exists", QUILL_CALLER);
    }
    if (::link(source.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) Fail(kAccessDenied, target, "target file exists", QUILL_CALLER);
        if (::rename(source.c_str(), target.c_str()) != 0) {
            FailErrno(errno, target, QUILL_CALLER, true);
        }
        return;
    }
    if (::unlink(source.c_str()) != 0) FailErrno(errno, source, QUILL_CALLER, true);
}

__attribute__((noinline)) void KeepUnderSecondName(std::string_view path,
                                                   std::string_view secondName) {
    const void* caller = QUILL_CALLER;
    const std::string source = ResolveName(path);
    const std::string target = ResolveName(secondName);
    if (::link(source.c_str(), target.c_str()) == 0) return;
    const int err = errno;
    if (err == EEXIST) Fail(kAccessDenied, target, "target file exists", caller);
    if (err != EPERM && err != EOPNOTSUPP && err != EMLINK && err != EXDEV) {
        FailErrno(err, err == ENOENT ? source : target, caller, true);
    }
    // No links here: a copy, made whole and on disk before anything relies on it.
    const int in = detail::OpenFile(source, O_RDONLY | O_NOFOLLOW, caller);
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        const int openErr = errno;
        ::close(in);
        if (openErr == EEXIST) Fail(kAccessDenied, target, "target file exists", caller);
        FailErrno(openErr, target, caller, true);
    }
    try {
        std::vector<unsigned char> buffer(detail::kBufferSize);
        while (std::size_t n = detail::ReadSome(in, buffer.data(), buffer.size(), source, caller)) {
            detail::WriteAll(out, buffer.data(), n, target, caller);
        }
        if (::fsync(out) != 0) FailErrno(errno, target, caller, true);
        const int closed = ::close(out);
        out = -1;
        if (closed != 0) FailErrno(errno, target, caller, true);
    } catch (...) {
        if (out >= 0) ::close(out);
        ::unlink(target.c_str());
        ::close(in);
        throw;
    }
    ::close(in);
}

} // namespace dos
