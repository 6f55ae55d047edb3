// What a program makes sure of before it uses its data directory: a directory that is not there
// or cannot be read, or a listing that cannot be read, would otherwise pass for an empty one.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {

bool DataDirectorySet() {
    const char* value = std::getenv("QUILLARD");
    return value != nullptr && *value != '\0';
}

__attribute__((noinline)) void CheckDataDirectory(std::string_view directory) {
    // Unset, the data directory would be the root directory, which never holds a listing here.
    if (!DataDirectorySet()) {
        Fail(kPathNotFound, "", "QUILLARD is not set: it must name the data directory",
             QUILL_CALLER);
    }
    const std::string path = detail::Native(directory);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        Fail(err == EACCES ? kAccessDenied : kPathNotFound, path, std::strerror(err), QUILL_CALLER);
    }
    if (!S_ISDIR(st.st_mode)) Fail(kPathNotFound, path, std::strerror(ENOTDIR), QUILL_CALLER);
    // Its files are listed and opened: it must be readable and searchable by this process.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        Fail(kAccessDenied, path, std::strerror(err), QUILL_CALLER);
    }
}

__attribute__((noinline)) void CheckWritableDataDirectory(std::string_view directory,
                                                          std::string_view why) {
    CheckDataDirectory(directory);
    const std::string path = detail::Native(directory);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int err = errno;
        Fail(kAccessDenied, path, std::string(std::strerror(err)) + ": " + std::string(why),
             QUILL_CALLER);
    }
}

__attribute__((noinline)) void CheckReadableIfPresent(std::string_view path) {
    const std::string real = ResolveName(path);
    int err = 0;
    const int fd = detail::OpenToRead(real, ReadTrust::Data, err);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // A refused file counts as absent, as the reads that follow will find it.
    if (err == ENOENT || err == ENOTDIR) return;
    FailErrno(err, real, QUILL_CALLER);
}

} // namespace dos
