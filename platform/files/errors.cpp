// Run-time errors: the DOS number of an errno value, the load-relative address of the failing
// call, and the report that each program's main prints when one escapes.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <link.h>
#include <sys/stat.h>

#include "platform/files/internal.h"
#include "platform/program_end.h"

namespace dos {

using detail::SplitDirectory;

namespace {

std::uintptr_t LoadAddress() {
    static const std::uintptr_t base = [] {
        std::uintptr_t found = 0;
        // The first object dl_iterate_phdr reports is the executable itself.
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
                return 1;
            },
            &found);
        return found;
    }();
    return base;
}

bool DirectoryOf(const std::string& path) {
    std::string name;
    std::string dir = SplitDirectory(path, name);
    if (dir.empty()) return true;
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int ErrnoToDos(int err, const std::string& path, bool writing) {
    switch (err) {
    case ENOENT: return DirectoryOf(path) ? kFileNotFound : kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    // A link where a file is written, a name taken again between removal and creation.
    case ELOOP:
    case EEXIST: return kAccessDenied;
    case EBADF: return kBadHandle;
    case EXDEV: return kNotSameDevice;
    case ENOSPC:
    case EIO:
    case EFBIG:
    case EDQUOT: return kDiskWriteError;
    default: return writing ? kDiskWriteError : kAccessDenied;
    }
}

} // namespace

RunTimeError::RunTimeError(int number, std::uint32_t address, std::string path, std::string reason)
    : number_(number), address_(address), path_(std::move(path)), reason_(std::move(reason)) {}

std::uint32_t StableAddress(const void* returnAddress) {
    auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
    return static_cast<std::uint32_t>(address - LoadAddress());
}

void Fail(int number, std::string_view path, std::string_view reason, const void* returnAddress) {
    throw RunTimeError(number, StableAddress(returnAddress), std::string(path),
                       std::string(reason));
}

void FailErrno(int err, std::string_view path, const void* returnAddress, bool writing) {
    std::string p(path);
    Fail(ErrnoToDos(err, p, writing), p, std::strerror(err), returnAddress);
}

void IgnoreFileSizeSignal() {
    // Past a file size limit (ulimit -f) the kernel would kill the program with SIGXFSZ in the
    // middle of a write; ignored, the write fails with EFBIG and becomes run-time error 101.
    std::signal(SIGXFSZ, SIG_IGN);
}

int RunMain(const std::function<int()>& body) {
    IgnoreFileSizeSignal();
    try {
        return body();
    } catch (const RunTimeError& e) {
        std::fprintf(stderr, "Runtime error %d at %04X:%04X.\n", e.Number(), e.Segment(),
                     e.Offset());
        std::fprintf(stderr, "%s: %s\n", e.Path().empty() ? "(no file)" : e.Path().c_str(),
                     e.Reason().c_str());
        return e.Number();
    } catch (const ProgramEnd& end) {
        return end.Status;
    }
}

} // namespace dos
