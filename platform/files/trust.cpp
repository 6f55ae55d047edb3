// The one open for reading that every read of a file goes through: links followed only when a
// trusted user made them, never blocking on a FIFO, only a regular file read, and for a command
// file an owner and mode no one else could have changed. A refusal is told once and counts as
// the file being absent.
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {
namespace {

RefusalReport& Report() {
    static RefusalReport report = [](std::string_view line) {
        const std::string text = std::string(line) + "\n";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    };
    return report;
}

void Refuse(const std::string& path, const std::string& why) {
    // Told once per run: a help page asked for again must not fill the log.
    static std::set<std::string> told;
    std::string line = path + " was not read: " + why;
    if (Report() && told.insert(line).second) Report()(line);
}

// The owner of the directory that holds `path`; -1 when it cannot be looked at.
uid_t DirectoryOwner(const std::string& path) {
    std::string name;
    const std::string dir = detail::SplitDirectory(path, name);
    struct stat st {};
    if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return static_cast<uid_t>(-1);
    return st.st_uid;
}

bool TrustedOwner(uid_t owner, uid_t directoryOwner) {
    return owner == ::geteuid() || owner == 0 || owner == directoryOwner;
}

// The link at `path`: its owner and its target, read from one descriptor of the link itself so
// that another link put in its place between the two cannot be the one followed.
bool ReadLink(const std::string& path, uid_t& owner, std::string& target) {
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char buffer[4096];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
        n = ::readlinkat(fd, "", buffer, sizeof buffer);
    }
    ::close(fd);
    if (n < 0 || n == static_cast<ssize_t>(sizeof buffer)) return false;
    owner = st.st_uid;
    target.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

bool InProcFileSystem(const std::string& path) {
    std::string name;
    const std::string dir = detail::SplitDirectory(path, name);
    struct statfs fs {};
    return ::statfs(dir.empty() ? "." : dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// A link's target is relative to the directory that holds the link.
std::string Beside(const std::string& link, const std::string& target) {
    if (!target.empty() && target.front() == '/') return target;
    std::string name;
    return detail::SplitDirectory(link, name) + target;
}

// What a descriptor opened for reading must be: a regular file, and for a command file one of a
// trusted owner that no one else may write. The descriptor itself, blocking again; or -1.
int Checked(int fd, const std::string& path, ReadTrust trust, int& err) {
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        // Never a file to read: absent, as it always was, with nothing to tell.
        ::close(fd);
        err = ENOENT;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (trust == ReadTrust::Command && !TrustedOwner(st.st_uid, DirectoryOwner(path))) {
        why = "it belongs to user " + std::to_string(st.st_uid) + ", who is not trusted";
    } else if (trust == ReadTrust::Command && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = "its group or others may write it";
    }
    if (!why.empty()) {
        ::close(fd);
        Refuse(path, why);
        err = ENOENT;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

void SetRefusalReport(RefusalReport report) {
    Report() = std::move(report);
}

namespace detail {

int OpenToRead(const std::string& path, ReadTrust trust, int& err) {
    // As many links as the kernel would follow in a row.
    constexpr int kMostLinks = 40;
    std::string at = path;
    for (int links = 0;; ++links) {
        // Non-blocking: a FIFO in a file's place would otherwise hold the program in open.
        const int fd = ::open(at.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            uid_t owner = 0;
            std::string target;
            if (err != ELOOP || !ReadLink(at, owner, target)) return -1;
            if (links == kMostLinks) {
                Refuse(path, "too many links");
                err = ENOENT;
                return -1;
            }
            if (!TrustedOwner(owner, DirectoryOwner(at))) {
                Refuse(path,
                       "it is a link of user " + std::to_string(owner) + "'s, who is not trusted");
                err = ENOENT;
                return -1;
            }
            if (InProcFileSystem(at)) {
                // /proc/self/fd/N and the like name an open file, not a path: followed by the
                // kernel, as no other user can make links there.
                const int proc = ::open(at.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (proc < 0) {
                    err = errno;
                    return -1;
                }
                return Checked(proc, path, trust, err);
            }
            at = Beside(at, target);
            continue;
        }
        return Checked(fd, path, trust, err);
    }
}

} // namespace detail
} // namespace dos
