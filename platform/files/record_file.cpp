// Record files: headerless fixed-size records read ahead and written through one buffer, the
// kernel's copy of a run of records, flush and close.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/internal.h"

namespace dos {

using detail::kBufferSize;
using detail::OpenFile;
using detail::ReadSome;
using detail::WriteAll;

// Read-ahead and pending writes never hold bytes at the same time: Read and Seek flush pending
// first, Write and WriteMany drop the read-ahead first. Between calls the descriptor's own offset
// equals filePos, so code that moves one must move the other.
struct RecordFile::State {
    detail::Descriptor fd;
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

    // The place of the next record as the user sees it. With filePos 300 and two 100-byte records
    // pending it is 500.
    std::uint64_t LogicalPos() const { return filePos - (readEnd - readPos) + pending.size(); }

    // The bytes count into filePos only once WriteAll has returned. When it throws, pending is
    // still full, which is why Close empties it itself.
    void FlushWrites(const void* caller) {
        if (pending.empty()) return;
        WriteAll(fd.Get(), pending.data(), pending.size(), path, caller);
        filePos += pending.size();
        pending.clear();
    }

    // Destruction during an error path: write what we can, never throw.
    ~State() {
        // A single write whose result is ignored, so a caller who must learn of a failure calls
        // Close first. This body runs before the destructor of fd, so the descriptor is still
        // open.
        if (fd.IsOpen() && !pending.empty()) {
            (void)!::write(fd.Get(), pending.data(), pending.size());
        }
    }

    // The kernel's offset stands at the end of what was read ahead, and a write would land there.
    // With filePos 65500 and 65400 bytes unread, lseek goes back to 100, the next record.
    void DropReadAhead(const void* caller) {
        if (readEnd > readPos) {
            std::uint64_t logical = filePos - (readEnd - readPos);
            if (::lseek(fd.Get(), static_cast<off_t>(logical), SEEK_SET) < 0) {
                FailErrno(errno, path, caller);
            }
            filePos = logical;
        }
        // Emptied even when every byte was used: Seek takes readEnd > 0 to mean a buffer ending at
        // filePos, which the next write would make untrue.
        readPos = readEnd = 0;
    }
};

RecordFile::RecordFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The source is left with a null state_, so the methods that work on the file test state_ before
// the descriptor.
RecordFile::RecordFile(RecordFile&&) noexcept = default;
// The state owns the descriptor: one replaced by a move is flushed as far as it goes and closed.
RecordFile& RecordFile::operator=(RecordFile&&) noexcept = default;
// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it.
RecordFile::~RecordFile() = default;

// Takes ownership of fd, which must stand at offset 0, since filePos starts there. The size must
// not be zero: it is a divisor here and in Count.
std::unique_ptr<RecordFile::State> RecordFile::NewState(int fd, std::string path, std::size_t size,
                                                        bool writable) {
    auto s = std::make_unique<State>();
    s->fd = detail::Descriptor(fd);
    s->path = std::move(path);
    s->recordSize = size;
    s->writable = writable;
    // A whole number of records, and at least one. Size 100 gives 655 records, 65500 bytes; size
    // 100000 gives 65536 / 100000 = 0, raised to one record.
    s->buffer.resize(std::max(kBufferSize / size, std::size_t{1}) * size);
    return s;
}

// Kept out of line so that QUILL_CALLER yields the return address in the code that called this,
// not one further up.
__attribute__((noinline)) RecordFile RecordFile::OpenRead(std::string_view path,
                                                          std::size_t recordSize) {
    std::string real = ResolveName(path);
    int err = 0;
    int fd = detail::OpenToRead(real, ReadTrust::Data, err);
    if (fd < 0) FailErrno(err, real, QUILL_CALLER);
    return RecordFile(NewState(fd, real, recordSize, false));
}

// Any failure to open gives nullopt, not just an absent file; the reason in err is dropped.
std::optional<RecordFile> RecordFile::TryOpenRead(std::string_view path, std::size_t recordSize) {
    std::string real = ResolveName(path);
    int err = 0;
    int fd = detail::OpenToRead(real, ReadTrust::Data, err);
    if (fd < 0) return std::nullopt;
    return RecordFile(NewState(fd, real, recordSize, false));
}

// Opened for reading too, so records just written can be read back. The state keeps the path
// really made, whose case may differ from the one asked for.
__attribute__((noinline)) RecordFile RecordFile::Create(std::string_view path,
                                                        std::size_t recordSize) {
    std::string made;
    int fd = detail::CreateNew(path, O_RDWR, made, QUILL_CALLER);
    return RecordFile(NewState(fd, made, recordSize, true));
}

// Without O_CREAT or O_TRUNC, a missing file is an error and existing records stay. The position
// starts at record 0.
__attribute__((noinline)) RecordFile RecordFile::OpenUpdate(std::string_view path,
                                                            std::size_t recordSize) {
    std::string real = ResolveName(path);
    // Written in place, so never through a link.
    int fd = OpenFile(real, O_RDWR | O_NOFOLLOW, QUILL_CALLER);
    return RecordFile(NewState(fd, real, recordSize, true));
}

__attribute__((noinline)) void RecordFile::Read(void* record) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    // While writes are pending the descriptor still stands before them, so a read would fetch the
    // bytes they are about to replace.
    s.FlushWrites(caller);
    auto* out = static_cast<unsigned char*>(record);
    std::size_t have = s.readEnd - s.readPos;
    if (have < s.recordSize) {
        // Refill: keep the partial bytes, read more until a whole record or the end.
        std::memmove(s.buffer.data(), s.buffer.data() + s.readPos, have);
        s.readPos = 0;
        s.readEnd = have;
        // The buffer holds at least one record, so there is room on each pass and a count of 0 can
        // only mean the end. Each read asks for all the free space, which is what makes the
        // read-ahead.
        while (s.readEnd < s.recordSize) {
            std::size_t n = ReadSome(s.fd.Get(), s.buffer.data() + s.readEnd,
                                     s.buffer.size() - s.readEnd, s.path, caller);
            if (n == 0) break;
            s.readEnd += n;
            s.filePos += n;
        }
        // The partial bytes stay buffered and the position does not move, so a later Read tries
        // the same record again.
        if (s.readEnd < s.recordSize) {
            Fail(kReadPastEnd, s.path, "read past end of file", caller);
        }
    }
    std::memcpy(out, s.buffer.data() + s.readPos, s.recordSize);
    s.readPos += s.recordSize;
}

__attribute__((noinline)) void RecordFile::Write(const void* record) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    if (!s.writable) Fail(kAccessDenied, s.path, "file not open for output", caller);
    s.DropReadAhead(caller);
    const auto* in = static_cast<const unsigned char*>(record);
    s.pending.insert(s.pending.end(), in, in + s.recordSize);
    // With 100-byte records, 655 writes leave 65500 bytes pending and the 656th makes 65600, which
    // sends them all.
    if (s.pending.size() >= kBufferSize) s.FlushWrites(caller);
}

__attribute__((noinline)) void RecordFile::WriteMany(const void* records, std::size_t count) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    if (!s.writable) Fail(kAccessDenied, s.path, "file not open for output", caller);
    s.DropReadAhead(caller);
    const auto* in = static_cast<const unsigned char*>(records);
    const std::size_t bytes = count * s.recordSize;
    if (s.pending.size() + bytes < kBufferSize) {
        s.pending.insert(s.pending.end(), in, in + bytes);
        return;
    }
    // Earlier records must reach the file before this run, which then goes out straight from the
    // caller's memory.
    s.FlushWrites(caller);
    WriteAll(s.fd.Get(), in, bytes, s.path, caller);
    s.filePos += bytes;
}

__attribute__((noinline)) void RecordFile::Seek(std::uint64_t index) {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    s.FlushWrites(caller);
    std::uint64_t target = index * s.recordSize;
    // A seek inside the read-ahead keeps it: paging back and forth stays cheap.
    std::uint64_t bufferStart = s.filePos - s.readEnd;
    // The buffer's bytes end at filePos. With filePos and readEnd both 65500 and 100-byte records,
    // Seek(10) only sets readPos to 1000. A target equal to filePos leaves nothing unread, and the
    // next Read refills.
    if (s.readEnd > 0 && target >= bufferStart && target <= s.filePos) {
        s.readPos = static_cast<std::size_t>(target - bufferStart);
        return;
    }
    if (::lseek(s.fd.Get(), static_cast<off_t>(target), SEEK_SET) < 0)
        FailErrno(errno, s.path, caller);
    s.filePos = target;
    s.readPos = s.readEnd = 0;
}

__attribute__((noinline)) std::uint64_t RecordFile::Count() {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    struct stat st {};
    if (::fstat(s.fd.Get(), &st) != 0) FailErrno(errno, s.path, caller);
    // fstat does not see pending writes. A 300-byte file with filePos 300 and 200 bytes pending
    // counts as 500, or 5 records of 100; a partial record at the end is not counted.
    std::uint64_t size = std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size),
                                                 s.filePos + s.pending.size());
    return size / s.recordSize;
}

__attribute__((noinline)) bool RecordFile::Eof() {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    State& s = *state_;
    // A whole record in the buffer answers without a system call.
    if (s.readEnd - s.readPos >= s.recordSize) return false;
    std::uint64_t pos = s.LogicalPos();
    struct stat st {};
    if (::fstat(s.fd.Get(), &st) != 0) FailErrno(errno, s.path, caller);
    std::uint64_t size = std::max<std::uint64_t>(static_cast<std::uint64_t>(st.st_size),
                                                 s.filePos + s.pending.size());
    // True as soon as less than a whole record is left, matching Read: at 200 in a 250-byte file
    // of 100-byte records, the 50 bytes do not count.
    return size < pos + s.recordSize;
}

__attribute__((noinline)) std::uint64_t RecordFile::CopyRestTo(RecordFile& to) {
    const void* caller = QUILL_CALLER;
    if (!IsOpen() || !to.IsOpen()) {
        Fail(kFileNotOpen, "", "file not open", caller);
    }
    State& s = *state_;
    State& t = *to.state_;
    if (!t.writable) Fail(kAccessDenied, t.path, "file not open for output", caller);
    if (s.recordSize != t.recordSize) Fail(kBadHandle, t.path, "record sizes differ", caller);
    // Both buffers are emptied so that each filePos is the logical position, from which the copy
    // starts.
    s.FlushWrites(caller);
    s.DropReadAhead(caller);
    t.FlushWrites(caller);
    t.DropReadAhead(caller);
    // Whole records only: a 1050-byte source at 300 with size 100 gives 10 - 3 = 7 records. The
    // min keeps the unsigned difference from wrapping below zero.
    const std::uint64_t records = Count() - std::min(Count(), s.filePos / s.recordSize);
    auto in = static_cast<off_t>(s.filePos);
    auto out = static_cast<off_t>(t.filePos);
    std::uint64_t left = records * s.recordSize;
    while (left > 0) {
        // Given explicit offsets, the call advances in and out but not the descriptors' own, so an
        // error thrown from the loop leaves both positions as they were.
        ssize_t n = ::copy_file_range(s.fd.Get(), &in, t.fd.Get(), &out, left, 0);
        if (n > 0) {
            left -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            FailErrno(errno, t.path, caller, true);
        }
        // A file system or kernel without the call, or the file shrank: the copy through the
        // buffer, as far as there are bytes.
        std::vector<unsigned char> buffer(kBufferSize);
        // Goes on from wherever in, out and left stand, so bytes the kernel already copied are not
        // copied again.
        while (left > 0) {
            ssize_t got =
                ::pread(s.fd.Get(), buffer.data(), std::min<std::uint64_t>(left, kBufferSize), in);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) FailErrno(errno, s.path, caller);
            if (got == 0) break;
            std::size_t done = 0;
            while (done < static_cast<std::size_t>(got)) {
                ssize_t put = ::pwrite(t.fd.Get(), buffer.data() + done,
                                       static_cast<std::size_t>(got) - done, out);
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) FailErrno(errno, t.path, caller, true);
                done += static_cast<std::size_t>(put);
                out += put;
            }
            in += got;
            left -= static_cast<std::uint64_t>(got);
        }
        break;
    }
    // Worked out before t.filePos is updated, as it needs the old start: out 500 from 200 with
    // size 100 is 3 records.
    const std::uint64_t copied = (static_cast<std::uint64_t>(out) - t.filePos) / t.recordSize;
    // Both descriptors' offsets follow what was copied.
    if (::lseek(s.fd.Get(), in, SEEK_SET) < 0) FailErrno(errno, s.path, caller);
    if (::lseek(t.fd.Get(), out, SEEK_SET) < 0) FailErrno(errno, t.path, caller);
    s.filePos = static_cast<std::uint64_t>(in);
    t.filePos = static_cast<std::uint64_t>(out);
    return copied;
}

__attribute__((noinline)) void RecordFile::Sync() {
    const void* caller = QUILL_CALLER;
    if (!state_ || !state_->fd.IsOpen()) Fail(kFileNotOpen, "", "file not open", caller);
    // fsync covers only what the kernel has, so the pending bytes must be handed over first.
    state_->FlushWrites(caller);
    if (::fsync(state_->fd.Get()) != 0) FailErrno(errno, state_->path, caller, true);
}

__attribute__((noinline)) void RecordFile::Close() {
    const void* caller = QUILL_CALLER;
    // Closing twice, or closing a moved-from file, does nothing.
    if (!state_ || !state_->fd.IsOpen()) return;
    State& s = *state_;
    try {
        s.FlushWrites(caller);
    } catch (...) {
        // The descriptor is closed even when the flush fails, and the flush's error is the one
        // passed on.
        s.pending.clear();
        s.fd.Close();
        throw;
    }
    // Some file systems report a failed write only at close, so the result matters for a writable
    // file and is ignored for one only read.
    if (s.fd.Close() != 0 && s.writable) FailErrno(errno, s.path, caller, true);
}

void RecordFile::TakeModeOf(std::string_view path) {
    if (!state_ || !state_->fd.IsOpen()) return;
    struct stat st {};
    // lstat, so a link under the name lends no mode; without a regular file there, the open file
    // keeps its own.
    if (::lstat(ResolveName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        detail::KeepModeOf(state_->fd.Get(), st);
    }
}

// Lent, not handed over: the state still closes it. Moving its offset from outside would put
// filePos out of step, and pending writes do not show through it.
int RecordFile::Descriptor() const {
    return state_ ? state_->fd.Get() : -1;
}

bool RecordFile::IsOpen() const {
    return state_ && state_->fd.IsOpen();
}
// The state outlives Close, so the path can still be asked for then, but not on a moved-from file,
// which has no state.
const std::string& RecordFile::Path() const {
    return state_->path;
}
std::size_t RecordFile::RecordSize() const {
    return state_->recordSize;
}

} // namespace dos
