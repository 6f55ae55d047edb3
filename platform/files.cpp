// DOS file services on POSIX. Responsible for: case-insensitive lookup of the last path
// component, buffered record and text files, delete and DOS rename, the data directory, the
// run-time error (DOS numbers and a load-relative address), the listing lock and the atomic
// replacement of a file.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dos {
namespace {

// Both the size of the read buffers and the amount of pending output at which a writer sends it to
// the file.
constexpr std::size_t kBufferSize = 64 * 1024;

// Worked out on the first call and kept, since the program does not move while it runs.
std::uintptr_t LoadAddress() {
    static const std::uintptr_t base = [] {
        std::uintptr_t found = 0;
        // The first object dl_iterate_phdr reports is the executable itself.
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
                // Anything but zero ends the iteration, so later objects cannot overwrite the
                // address.
                return 1;
            },
            &found);
        return found;
    }();
    return base;
}

// The directory keeps its closing slash, so that directory + name is the path again: "a/b.txt"
// gives "a/" and "b.txt". Without a slash the directory is empty, which the callers take as the
// current one.
std::string SplitDirectory(std::string_view path, std::string& name) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) {
        name = std::string(path);
        return {};
    }
    name = std::string(path.substr(slash + 1));
    return std::string(path.substr(0, slash + 1));
}

// Folds the letters a to z only, whatever the locale; bytes above 127 must match exactly.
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

// DOS paths may arrive with backslashes (a sysop's habit); POSIX wants slashes.
std::string Native(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Tells a missing file from a missing directory for ErrnoToDos. A path without a directory part
// counts as having one, the current directory.
bool DirectoryOf(const std::string& path) {
    std::string name;
    std::string dir = SplitDirectory(path, name);
    if (dir.empty()) return true;
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `writing` matters only for errors not listed here: they become a disk write error during output
// and access denied otherwise.
int ErrnoToDos(int err, const std::string& path, bool writing) {
    switch (err) {
    // POSIX has one error for both cases where DOS has two numbers, so the directory itself is
    // looked at.
    case ENOENT: return DirectoryOf(path) ? kFileNotFound : kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return kAccessDenied;
    case EBADF: return kBadHandle;
    case EXDEV: return kNotSameDevice;
    case ENOSPC:
    case EIO:
    case EFBIG:
    case EDQUOT: return kDiskWriteError;
    default: return writing ? kDiskWriteError : kAccessDenied;
    }
}

// Returns an open descriptor or throws, so callers need no check. Close-on-exec keeps the
// descriptor out of programs started later.
int OpenFile(const std::string& path, int flags, const void* caller) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    // An open that may create the file counts as writing when the error is translated.
    if (fd < 0) FailErrno(errno, path, caller, (flags & O_CREAT) != 0);
    return fd;
}

// write() may take only part of the data, so the loop goes on with the rest until nothing is left.
// When it throws, earlier parts may already be in the file.
void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path,
              const void* caller) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno(errno, path, caller, true);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The position of the first CR or LF, or `size`. Searched in short pieces, so that a file whose
// lines end in only one of the two is not searched to the buffer's end for the other each line.
std::size_t LineEndIn(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kPiece = 256;
    for (std::size_t at = 0; at < size; at += kPiece) {
        const std::size_t piece = std::min(kPiece, size - at);
        const void* cr = std::memchr(data + at, '\r', piece);
        // An offset from `data`, not from the piece: the CR if there is one, otherwise the end of
        // this piece.
        const std::size_t end =
            cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - data)
               : at + piece;
        // Looked for only in front of the CR, so a hit is the earlier of the two: with CR at 40
        // and LF at 41 nothing is found here and 40 is returned.
        const void* lf = std::memchr(data + at, '\n', end - at);
        if (lf) return static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - data);
        if (cr) return end;
    }
    return size;
}

// May return fewer bytes than asked for; zero means the end of the file. Errors other than an
// interruption throw.
std::size_t ReadSome(int fd, unsigned char* data, std::size_t size, const std::string& path,
                     const void* caller) {
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) FailErrno(errno, path, caller);
    }
}

} // namespace

// The address to which the function using the macro will return, that is, the place that called
// it. Functions that use it are marked noinline where that place must be right: inlined, they
// would report their caller's caller. Helpers get the address as an argument for the same reason.
#define QUILL_CALLER __builtin_return_address(0)

RunTimeError::RunTimeError(int number, std::uint32_t address, std::string path, std::string reason)
    : number_(number), address_(address), path_(std::move(path)), reason_(std::move(reason)) {}

// The distance from the load address is the same in each run, wherever the system puts the
// program: a return address of 0x555555555234 with the base 0x555555554000 gives 0x1234.
std::uint32_t StableAddress(const void* returnAddress) {
    auto address = reinterpret_cast<std::uintptr_t>(returnAddress);
    return static_cast<std::uint32_t>(address - LoadAddress());
}

// Does not return; the code after a call relies on that.
void Fail(int number, std::string_view path, std::string_view reason, const void* returnAddress) {
    throw RunTimeError(number, StableAddress(returnAddress), std::string(path),
                       std::string(reason));
}

// Takes the error number as an argument because the translation may call stat(), which can change
// errno before strerror() is reached.
void FailErrno(int err, std::string_view path, const void* returnAddress, bool writing) {
    std::string p(path);
    Fail(ErrnoToDos(err, p, writing), p, std::strerror(err), returnAddress);
}

// The result ends in a separator, so a name can be appended directly. Unset and empty both mean
// the root directory.
std::string DataDirectoryFromEnvironment() {
    const char* value = std::getenv("QUILLARD");
    if (value == nullptr || *value == '\0') return "/";
    std::string dir = value;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

// An empty directory adds no slash; otherwise a name relative to the current directory would turn
// into one at the root.
std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string out(directory);
    if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
    out += name;
    return out;
}

// The exact name wins; only when it is absent is the directory searched for one that differs in
// case. Case is ignored in the last component alone. Without a match the path comes back as given,
// so that a create uses that spelling and an open fails with the usual error.
std::string ResolveName(std::string_view path) {
    std::string native = Native(path);
    struct stat st {};
    // lstat() looks at the name itself, so a symbolic link whose target is gone still counts as
    // found.
    if (::lstat(native.c_str(), &st) == 0) return native;
    std::string name;
    std::string dir = SplitDirectory(native, name);
    // A path that is empty or ends in a slash has no last component to look for.
    if (name.empty()) return native;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return native;
    std::string best;
    while (dirent* e = ::readdir(d)) {
        std::string_view candidate = e->d_name;
        // Of several matches the smallest by byte value is taken, so the choice does not hang on
        // the order readdir() delivers: "readme" finds "README" before "Readme".
        if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            best = std::string(candidate);
        }
    }
    ::closedir(d);
    return best.empty() ? native : dir + best;
}

// False for a directory; a symbolic link counts as what it points to.
bool FileExists(std::string_view path) {
    struct stat st {};
    return ::stat(ResolveName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> FileSize(std::string_view path) {
    struct stat st {};
    if (::stat(ResolveName(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// A missing file is an error here, unlike in DeleteIfExists.
__attribute__((noinline)) void DeleteFile(std::string_view path) {
    std::string real = ResolveName(path);
    if (::unlink(real.c_str()) != 0) FailErrno(errno, real, QUILL_CALLER, true);
}

// False covers each reason the file could not be removed, not just its absence.
bool DeleteIfExists(std::string_view path) {
    std::string real = ResolveName(path);
    return ::unlink(real.c_str()) == 0;
}

// Gives the file its second name with link() and then takes the first away, so for a moment both
// names exist. Where link() fails for another reason than an existing target, as on file systems
// without hard links, rename() does the work.
__attribute__((noinline)) void RenameFile(std::string_view from, std::string_view to) {
    std::string source = ResolveName(from);
    // The lookup ignores case for the target too, so an existing "data.bak" stops a rename to
    // "DATA.BAK".
    std::string target = ResolveName(to);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) FailErrno(errno, source, QUILL_CALLER);
    // DOS refuses to rename over an existing file; link() gives that refusal atomically.
    if (::lstat(target.c_str(), &st) == 0) {
        Fail(kAccessDenied, target, "target file exists", QUILL_CALLER);
    }
    if (::link(source.c_str(), target.c_str()) != 0) {
        // The target appeared after the check above: the same refusal as if it had been there
        // already.
        if (errno == EEXIST) Fail(kAccessDenied, target, "target file exists", QUILL_CALLER);
        if (::rename(source.c_str(), target.c_str()) != 0) {
            FailErrno(errno, target, QUILL_CALLER, true);
        }
        return;
    }
    if (::unlink(source.c_str()) != 0) FailErrno(errno, source, QUILL_CALLER, true);
}

// --- RecordFile ------------------------------------------------------------------------------

struct RecordFile::State {
    // Below zero once the file is closed; the methods test this before they touch the file.
    int fd = -1;
    std::string path;
    std::size_t recordSize = 0;
    bool writable = false;
    // Read buffer: bytes [readPos, readEnd) are the file's bytes from filePos - (readEnd-readPos).
    std::vector<unsigned char> buffer;
    std::size_t readPos = 0;
    std::size_t readEnd = 0;
    // Pending writes not yet sent to the file.
    std::vector<unsigned char> pending;
    std::uint64_t filePos = 0; // position of the fd

    // Where the next record is read or written. With filePos 1000 and 900 bytes read ahead it is
    // 100; with filePos 300 and 200 bytes pending it is 500. Only one of the two amounts is above
    // zero at a time, because Read sends pending writes first and Write drops the read-ahead
    // first.
    std::uint64_t LogicalPos() const { return filePos - (readEnd - readPos) + pending.size(); }

    // Writes at the descriptor's position, which is the right place because no read-ahead is held
    // while writes are pending.
    void FlushWrites(const void* caller) {
        if (pending.empty()) return;
        WriteAll(fd, pending.data(), pending.size(), path, caller);
        filePos += pending.size();
        pending.clear();
    }

    // Reading ahead leaves the descriptor beyond the last record handed out, so it is moved back
    // before a write. In a 1000-byte file of 100-byte records, one Read leaves it at 1000 with 900
    // bytes unused, and it returns to 100.
    void DropReadAhead(const void* caller) {
        if (readEnd > readPos) {
            std::uint64_t logical = filePos - (readEnd - readPos);
            if (::lseek(fd, static_cast<off_t>(logical), SEEK_SET) < 0) {
                FailErrno(errno, path, caller);
            }
            filePos = logical;
        }
        // Also needed when all bytes were used: Seek takes a readEnd above zero as a buffer that
        // ends at filePos, which a write would make untrue.
        readPos = readEnd = 0;
    }
};

RecordFile::RecordFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The object moved from has no state left, which is why the methods test the pointer before the
// descriptor.
RecordFile::RecordFile(RecordFile&&) noexcept = default;
// The file held so far is closed first, with its pending writes. An error there is dropped, as a
// noexcept function must not throw.
RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (state_ && state_->fd >= 0) {
            try {
                Close();
            } catch (...) {
            }
        }
        state_ = std::move(other.state_);
    }
    return *this;
}
// A failed last write goes unnoticed here; a caller who must know calls Close first, which reports
// it.
RecordFile::~RecordFile() {
    if (state_ && state_->fd >= 0) {
        // Destruction during an error path: write what we can, never throw.
        if (!state_->pending.empty()) {
            (void)!::write(state_->fd, state_->pending.data(), state_->pending.size());
        }
        ::close(state_->fd);
    }
}

std::unique_ptr<RecordFile::State> RecordFile::NewState(int fd, std::string path, std::size_t size,
                                                        bool writable) {
    auto s = std::make_unique<State>();
    s->fd = fd;
    s->path = std::move(path);
    s->recordSize = size;
    s->writable = writable;
    // A whole number of records and at least one: 1000-byte records give 65 * 1000 = 65000 bytes,
    // and one of 100000 bytes gets a buffer of its own size. The record size must not be zero,
    // since it divides here.
    s->buffer.resize(std::max(kBufferSize / size, std::size_t{1}) * size);
    return s;
}

__attribute__((noinline)) RecordFile RecordFile::OpenRead(std::string_view path,
                                                          std::size_t recordSize) {
    std::string real = ResolveName(path);
    int fd = OpenFile(real, O_RDONLY, QUILL_CALLER);
    return RecordFile(NewState(fd, real, recordSize, false));
}

// Gives nothing instead of throwing when the file cannot be opened.
std::optional<RecordFile> RecordFile::TryOpenRead(std::string_view path, std::size_t recordSize) {
    std::string real = ResolveName(path);
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // A directory can be opened for reading too, so the type is checked after the open, on the
    // descriptor itself.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return RecordFile(NewState(fd, real, recordSize, false));
}

// Empties a file that exists, also one whose name differs in case. Opened for both directions, so
// the records can be read back.
__attribute__((noinline)) RecordFile RecordFile::Create(std::string_view path,
                                                        std::size_t recordSize) {
    std::string real = ResolveName(path);
    int fd = OpenFile(real, O_RDWR | O_CREAT | O_TRUNC, QUILL_CALLER);
    return RecordFile(NewState(fd, real, recordSize, true));
}

// The file must exist and keeps its contents; the position starts at the first record.
__attribute__((noinline)) RecordFile RecordFile::OpenUpdate(std::string_view path,
                                                            std::size_t recordSize) {
    std::string real = ResolveName(path);
    int fd = OpenFile(real, O_RDWR, QUILL_CALLER);
    return RecordFile(NewState(fd, real, recordSize, true));
}

__attribute__((noinline)) void RecordFile::Read(void* record) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    // Earlier writes must reach the file first, so that the refill reads from the right position
    // and sees them.
    s.FlushWrites(caller);
    auto* out = static_cast<unsigned char*>(record);
    std::size_t have = s.readEnd - s.readPos;
    if (have < s.recordSize) {
        // Refill: keep the partial bytes, read more until a whole record or the end.
        std::memmove(s.buffer.data(), s.buffer.data() + s.readPos, have);
        s.readPos = 0;
        s.readEnd = have;
        while (s.readEnd < s.recordSize) {
            // Asks for all the room in the buffer, not for one record, so that later calls are
            // mostly served from memory.
            std::size_t n = ReadSome(s.fd, s.buffer.data() + s.readEnd, s.buffer.size() - s.readEnd,
                                     s.path, caller);
            if (n == 0) break;
            s.readEnd += n;
            s.filePos += n;
        }
        // Only part of a record is left. In a 300-byte file of 128-byte records the third Read
        // finds 44 bytes and fails; the caller's record is untouched and the position stays where
        // it was.
        if (s.readEnd < s.recordSize) {
            Fail(kReadPastEnd, s.path, "read past end of file", caller);
        }
    }
    std::memcpy(out, s.buffer.data() + s.readPos, s.recordSize);
    s.readPos += s.recordSize;
}

// The record is copied into the pending bytes, so a disk error may show only at a later call, such
// as Close.
__attribute__((noinline)) void RecordFile::Write(const void* record) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    if (!s.writable) Fail(kAccessDenied, s.path, "file not open for output", caller);
    s.DropReadAhead(caller);
    const auto* in = static_cast<const unsigned char*>(record);
    s.pending.insert(s.pending.end(), in, in + s.recordSize);
    if (s.pending.size() >= kBufferSize) s.FlushWrites(caller);
}

// Counts records from zero. A position past the end is accepted; it is the Read there that fails.
__attribute__((noinline)) void RecordFile::Seek(std::uint64_t index) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    s.FlushWrites(caller);
    std::uint64_t target = index * s.recordSize;
    // A seek inside the read-ahead keeps it: paging back and forth stays cheap.
    std::uint64_t bufferStart = s.filePos - s.readEnd;
    // The buffer's first byte lies readEnd bytes before filePos. With both at 1000 and 100-byte
    // records, record 3 is at 300 and only readPos changes. A target equal to filePos leaves
    // nothing unread, and the next Read refills.
    if (s.readEnd > 0 && target >= bufferStart && target <= s.filePos) {
        s.readPos = static_cast<std::size_t>(target - bufferStart);
        return;
    }
    if (::lseek(s.fd, static_cast<off_t>(target), SEEK_SET) < 0) FailErrno(errno, s.path, caller);
    s.filePos = target;
    s.readPos = s.readEnd = 0;
}

// Whole records only: 300 bytes of 128-byte records count as 2.
__attribute__((noinline)) std::uint64_t RecordFile::Count() {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    struct stat st {};
    if (::fstat(s.fd, &st) != 0) FailErrno(errno, s.path, caller);
    // Pending writes count as well, but only as far as they reach beyond the file's present end;
    // those that replace existing records add nothing.
    std::uint64_t size = std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size),
                                                 s.filePos + s.pending.size());
    return size / s.recordSize;
}

// True as soon as no whole record is left, so a Read after false does not meet a partial one: at
// 256 of 300 bytes with 128-byte records, 300 < 384 gives true.
__attribute__((noinline)) bool RecordFile::Eof() {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    // A whole record in the buffer settles it without asking the system for the size.
    if (s.readEnd - s.readPos >= s.recordSize) return false;
    std::uint64_t pos = s.LogicalPos();
    struct stat st {};
    if (::fstat(s.fd, &st) != 0) FailErrno(errno, s.path, caller);
    std::uint64_t size = std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size),
                                                 s.filePos + s.pending.size());
    return size < pos + s.recordSize;
}

// Copies the whole records from this file's position to its end, to the other file's position, and
// returns how many arrived. Both positions end up behind the copied records.
__attribute__((noinline)) std::uint64_t RecordFile::CopyRestTo(RecordFile& to) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0 || !to.state_ || to.state_->fd < 0) {
        Fail(kFileNotOpen, "", "file not open", caller);
    }
    State& s = *state_;
    State& t = *to.state_;
    if (!t.writable) Fail(kAccessDenied, t.path, "file not open for output", caller);
    if (s.recordSize != t.recordSize) Fail(kBadHandle, t.path, "record sizes differ", caller);
    // The copy works on the descriptors, past the buffers. Emptying these on both sides makes
    // filePos the logical position of each file.
    s.FlushWrites(caller);
    s.DropReadAhead(caller);
    t.FlushWrites(caller);
    t.DropReadAhead(caller);
    // At position 128 of a 300-byte file with 128-byte records this is 2 - 1 = 1; the 44 odd bytes
    // at the end are left out.
    const std::uint64_t records = Count() - std::min(Count(), s.filePos / s.recordSize);
    // The system calls below take these offsets and do not move the descriptors' own, so if one
    // throws midway both files keep their old positions.
    auto in = static_cast<off_t>(s.filePos);
    auto out = static_cast<off_t>(t.filePos);
    std::uint64_t left = records * s.recordSize;
    while (left > 0) {
        // May copy less than asked for; it advances both offsets itself, so the loop only lowers
        // `left`.
        ssize_t n = ::copy_file_range(s.fd, &in, t.fd, &out, left, 0);
        if (n > 0) {
            left -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // These four mean that the call does not work for this pair of files, and the buffer takes
        // over. Others, such as a full disk, are real errors.
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            FailErrno(errno, t.path, caller, true);
        }
        // A file system or kernel without the call, or the file shrank: the copy through the
        // buffer, as far as there are bytes.
        std::vector<unsigned char> buffer(kBufferSize);
        // Goes on where the kernel's copy stopped, as the offsets and `left` carry over.
        while (left > 0) {
            ssize_t got =
                ::pread(s.fd, buffer.data(), std::min<std::uint64_t>(left, kBufferSize), in);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) FailErrno(errno, s.path, caller);
            if (got == 0) break;
            std::size_t done = 0;
            while (done < static_cast<std::size_t>(got)) {
                ssize_t put =
                    ::pwrite(t.fd, buffer.data() + done, static_cast<std::size_t>(got) - done, out);
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) FailErrno(errno, t.path, caller, true);
                done += static_cast<std::size_t>(put);
                out += put;
            }
            in += got;
            left -= static_cast<std::uint64_t>(got);
        }
        // `left` may still be above zero if the source shrank; without the break the outer loop
        // would try for the missing bytes forever.
        break;
    }
    // Taken from the bytes written, not from the number planned, so a source that shrank gives a
    // smaller count.
    const std::uint64_t copied = (static_cast<std::uint64_t>(out) - t.filePos) / t.recordSize;
    // Both descriptors' offsets follow what was copied.
    if (::lseek(s.fd, in, SEEK_SET) < 0) FailErrno(errno, s.path, caller);
    if (::lseek(t.fd, out, SEEK_SET) < 0) FailErrno(errno, t.path, caller);
    s.filePos = static_cast<std::uint64_t>(in);
    t.filePos = static_cast<std::uint64_t>(out);
    return copied;
}

// The pending bytes go to the system first, because fsync() knows nothing of what is still in this
// object.
__attribute__((noinline)) void RecordFile::Sync() {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    state_->FlushWrites(caller);
    if (::fsync(state_->fd) != 0) FailErrno(errno, state_->path, caller, true);
}

// A second call does nothing. Errors of the pending writes are reported here, so a writer should
// call it and not leave the work to the destructor.
__attribute__((noinline)) void RecordFile::Close() {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) return;
    State& s = *state_;
    int fd = s.fd;
    try {
        s.FlushWrites(caller);
    } catch (...) {
        // Marked closed before the error goes on, so that the destructor neither writes the
        // pending bytes again nor closes the descriptor a second time.
        s.fd = -1;
        ::close(fd);
        throw;
    }
    s.fd = -1;
    // Some file systems report a failed write only at close; for a file that was only read it does
    // not matter.
    if (::close(fd) != 0 && s.writable) FailErrno(errno, s.path, caller, true);
}

bool RecordFile::IsOpen() const {
    return state_ && state_->fd >= 0;
}
// Still valid after Close, which clears only the descriptor, but not after the object was moved
// from.
const std::string& RecordFile::Path() const {
    return state_->path;
}
std::size_t RecordFile::RecordSize() const {
    return state_->recordSize;
}

// --- TextReader ------------------------------------------------------------------------------

struct TextReader::State {
    int fd = -1;
    // False for standard input, which is left open for the rest of the program.
    bool ownsFd = true;
    std::string path;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(kBufferSize);
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;

    // True when at least one unread byte is in the buffer, reading more only when it is used up.
    // The end is remembered, so a terminal or pipe is not asked again after it.
    bool Fill(const void* caller) {
        if (pos < end) return true;
        if (atEnd) return false;
        pos = 0;
        end = ReadSome(fd, buffer.data(), buffer.size(), path, caller);
        if (end == 0) atEnd = true;
        return end > 0;
    }
};

TextReader::TextReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() {
    if (state_ && state_->fd >= 0 && state_->ownsFd) ::close(state_->fd);
}

__attribute__((noinline)) TextReader TextReader::Open(std::string_view path) {
    std::string real = ResolveName(path);
    auto s = std::make_unique<State>();
    s->fd = OpenFile(real, O_RDONLY, QUILL_CALLER);
    s->path = real;
    return TextReader(std::move(s));
}

// Refuses only directories, so a pipe or a device can be read as text.
std::optional<TextReader> TextReader::TryOpen(std::string_view path) {
    std::string real = ResolveName(path);
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    auto s = std::make_unique<State>();
    s->fd = fd;
    s->path = real;
    return TextReader(std::move(s));
}

TextReader TextReader::StandardInput() {
    auto s = std::make_unique<State>();
    s->fd = 0;
    s->ownsFd = false;
    s->path = "standard input";
    return TextReader(std::move(s));
}

// Returns false only when no byte is left; an empty line gives true with an empty text. A line
// longer than `maxLength` is cut but read to its end, so the next call starts at the next line.
__attribute__((noinline)) bool TextReader::ReadLine(std::string& line, std::size_t maxLength) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    line.clear();
    if (!s.Fill(caller)) return false;
    for (;;) {
        // The file ended without a line end: what was collected is the last line.
        if (!s.Fill(caller)) return true;
        // The rest of the line that the buffer holds, taken at once: an import reads millions
        // of characters through here.
        const unsigned char* begin = s.buffer.data() + s.pos;
        const std::size_t available = s.end - s.pos;
        const std::size_t length = LineEndIn(begin, available);
        // With a limit of 255, a line of 300 characters keeps the first 255; the other 45 are
        // passed over below.
        if (line.size() < maxLength) {
            line.append(reinterpret_cast<const char*>(begin),
                        std::min(length, maxLength - line.size()));
        }
        s.pos += length;
        // No line end in these bytes: the line goes on in the next buffer.
        if (length == available) continue;
        // The Fill below is needed because a CR may be the buffer's last byte with its LF first in
        // the next one.
        const unsigned char c = s.buffer[s.pos++];
        // CR LF ends the line as one; a lone CR too.
        if (c == '\r' && s.Fill(caller) && s.buffer[s.pos] == '\n') ++s.pos;
        return true;
    }
}

// May read from the file to find out, and so may wait on a terminal or pipe.
__attribute__((noinline)) bool TextReader::Eof() {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    return !state_->Fill(caller);
}

void TextReader::Close() {
    if (state_ && state_->fd >= 0) {
        if (state_->ownsFd) ::close(state_->fd);
        state_->fd = -1;
    }
}

// --- TextWriter ------------------------------------------------------------------------------

struct TextWriter::State {
    int fd = -1;
    bool ownsFd = true;
    std::string path;
    std::string pending;

    // The text is cleared only after all of it was written.
    void Flush(const void* caller) {
        if (pending.empty()) return;
        WriteAll(fd, reinterpret_cast<const unsigned char*>(pending.data()), pending.size(), path,
                 caller);
        pending.clear();
    }
};

TextWriter::TextWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
TextWriter::TextWriter(TextWriter&&) noexcept = default;
TextWriter& TextWriter::operator=(TextWriter&&) noexcept = default;
TextWriter::~TextWriter() {
    if (state_ && state_->fd >= 0) {
        if (!state_->pending.empty()) {
            (void)!::write(state_->fd, state_->pending.data(), state_->pending.size());
        }
        if (state_->ownsFd) ::close(state_->fd);
    }
}

__attribute__((noinline)) TextWriter TextWriter::Create(std::string_view path) {
    std::string real = ResolveName(path);
    auto s = std::make_unique<State>();
    s->fd = OpenFile(real, O_WRONLY | O_CREAT | O_TRUNC, QUILL_CALLER);
    s->path = real;
    return TextWriter(std::move(s));
}

// The file is not created: a missing one gives nothing. In append mode each write goes to the
// file's end at that moment, also when other programs add to it.
std::optional<TextWriter> TextWriter::TryAppend(std::string_view path) {
    std::string real = ResolveName(path);
    int fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto s = std::make_unique<State>();
    s->fd = fd;
    s->path = real;
    return TextWriter(std::move(s));
}

// Output is held back like that of a file: it appears once the buffer is full, at Close or on
// destruction. Descriptor 1 itself stays open.
TextWriter TextWriter::StandardOutput() {
    auto s = std::make_unique<State>();
    s->fd = 1;
    s->ownsFd = false;
    s->path = "standard output";
    return TextWriter(std::move(s));
}

__attribute__((noinline)) void TextWriter::Write(std::string_view text) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    state_->pending += text;
    if (state_->pending.size() >= kBufferSize) state_->Flush(caller);
}

__attribute__((noinline)) void TextWriter::WriteLine(std::string_view text) {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) Fail(kFileNotOpen, "", "file not open", caller);
    state_->pending += text;
    // The line end is CR LF, as in DOS text files.
    state_->pending += "\r\n";
    if (state_->pending.size() >= kBufferSize) state_->Flush(caller);
}

__attribute__((noinline)) void TextWriter::Close() {
    const void* caller = QUILL_CALLER;
    if (!state_ || state_->fd < 0) return;
    State& s = *state_;
    int fd = s.fd;
    try {
        s.Flush(caller);
    } catch (...) {
        // As in RecordFile::Close, this keeps the destructor from writing the same text again.
        s.fd = -1;
        if (s.ownsFd) ::close(fd);
        throw;
    }
    s.fd = -1;
    if (s.ownsFd && ::close(fd) != 0) FailErrno(errno, s.path, caller, true);
}

// --- lock and replacement --------------------------------------------------------------------

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) {
    // Otherwise the destructor of the object moved from would close the descriptor and so release
    // the lock.
    other.fd_ = -1;
}
FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other one is taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}
FileLock::~FileLock() {
    // Closing the descriptor releases the record lock.
    if (fd_ >= 0) ::close(fd_);
}

// Creates the lock file if it is missing. Gives nothing if another process still holds the lock
// after `wait`; other errors throw. The lock belongs to the process, so closing any other
// descriptor of the same file in it releases the lock as well.
__attribute__((noinline)) std::optional<FileLock>
FileLock::Acquire(std::string_view path, std::chrono::milliseconds wait) {
    const void* caller = QUILL_CALLER;
    std::string real = ResolveName(path);
    int fd = OpenFile(real, O_RDWR | O_CREAT, caller);
    // The steady clock, so that setting the system time neither shortens nor stretches the wait.
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // A POSIX record lock, not flock(): it holds on network file systems too.
        struct flock fl {};
        // Start and length stay zero, which covers the whole file however long it grows.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // This form of the call returns at once when the lock is taken; trying every 10
        // milliseconds lets the deadline be kept.
        if (::fcntl(fd, F_SETLK, &fl) == 0) return FileLock(fd);
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) {
            // Kept because close() may change errno.
            int err = errno;
            ::close(fd);
            FailErrno(err, real, caller);
        }
        // Checked after the attempt, so even a wait of zero tries once.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Looked up once. The variable only has to exist: even an empty value turns syncing off.
bool SyncEnabled() {
    static const bool enabled = std::getenv("QUILLARD_NOFSYNC") == nullptr;
    return enabled;
}

// The variable holds seconds, and fractions count: "2.5" gives 2500 milliseconds. Unset, negative
// or not starting with a number, it gives 30 seconds.
std::chrono::milliseconds LockWait() {
    const char* value = std::getenv("QUILLARD_LOCKWAIT");
    if (value != nullptr && *value != '\0') {
        char* end = nullptr;
        double seconds = std::strtod(value, &end);
        if (end != value && seconds >= 0) {
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
        }
    }
    return std::chrono::seconds(30);
}

// Puts the finished temporary file in the target's place with one rename, so other programs see
// the old file or the new one, never a half-written one. Both must be on the same file system, or
// the rename fails.
__attribute__((noinline)) void CommitReplacement(RecordFile& temp, std::string_view targetPath) {
    const void* caller = QUILL_CALLER;
    std::string tempPath = temp.Path();
    // The contents must be on disk before the name changes; after a crash the target could
    // otherwise be left with missing data.
    if (SyncEnabled()) temp.Sync();
    // Late write errors surface here, while the old target is still in place.
    temp.Close();
    std::string target = ResolveName(targetPath);
    if (::rename(tempPath.c_str(), target.c_str()) != 0) FailErrno(errno, target, caller, true);
    if (SyncEnabled()) {
        // The rename itself reaches the disk only with the directory.
        std::string name;
        std::string dir = SplitDirectory(target, name);
        // If the directory cannot be opened, no error is raised: the replacement itself has
        // already happened.
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
}

void IgnoreFileSizeSignal() {
    // Past a file size limit (ulimit -f) the kernel would kill the program with SIGXFSZ in the
    // middle of a write; ignored, the write fails with EFBIG and becomes run-time error 101.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Turns a run-time error into a message on standard error and returns its number, otherwise the
// body's own result. Other exceptions pass through.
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
    }
}

} // namespace dos
