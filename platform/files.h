// The DOS file services on POSIX: case-insensitive names, record files, text files, delete and
// rename, the data directory, the run-time error with its DOS number and stable address, and the
// lock and atomic replace that let several nodes change one listing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// DOS and run-time error numbers that the programs report.
enum ErrorNumber : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kBadHandle = 6,
    kNotSameDevice = 17,
    kReadPastEnd = 100,
    kDiskWriteError = 101,
    kFileNotOpen = 103,
    kBadNumericFormat = 106,
};

// A file operation that failed where no message is specified. `segment:offset` is the return
// address of the failing call relative to the executable's load address, so it is the same from
// run to run and addr2line finds it.
class RunTimeError : public std::exception {
  public:
    RunTimeError(int number, std::uint32_t address, std::string path, std::string reason);
    int Number() const { return number_; }
    std::uint16_t Segment() const { return static_cast<std::uint16_t>(address_ >> 16); }
    std::uint16_t Offset() const { return static_cast<std::uint16_t>(address_ & 0xFFFF); }
    std::uint32_t Address() const { return address_; }
    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

  private:
    int number_;
    std::uint32_t address_;
    std::string path_;
    std::string reason_;
};

// The address as a run-time error reports it: `returnAddress` minus the load address.
std::uint32_t StableAddress(const void* returnAddress);

// Throws a RunTimeError. `returnAddress` is what the public file service got from
// __builtin_return_address(0), so the report names the caller's line, not ours.
[[noreturn]] void Fail(int number, std::string_view path, std::string_view reason,
                       const void* returnAddress);

// Throws the RunTimeError for an errno value: the DOS number that PLATFORM rules give it.
[[noreturn]] void FailErrno(int err, std::string_view path, const void* returnAddress,
                            bool writing = false);

// The data directory from QUILLARD: its case kept, "/" appended unless it ends in "/" or "\";
// unset or empty gives "/".
std::string DataDirectoryFromEnvironment();

// Joins a directory ending in "/" or "\" (or empty) with a file name.
std::string JoinPath(std::string_view directory, std::string_view name);

// The path as it exists on disk: the last component matched without regard to case (an exact
// match wins, else the first case variant in byte order). A path with no match is returned as
// spelled.
std::string ResolveName(std::string_view path);

bool FileExists(std::string_view path);
// Size in bytes of an existing file; nullopt when it does not exist.
std::optional<std::uint64_t> FileSize(std::string_view path);

// Deletes a file; a missing file is error 2.
void DeleteFile(std::string_view path);
// Deletes a file when it exists; false when there was none.
bool DeleteIfExists(std::string_view path);
// DOS rename: fails with error 5 when the target exists, 2 when the source does not.
void RenameFile(std::string_view from, std::string_view to);

// A headerless file of fixed-size records, read and written through a buffer.
class RecordFile {
  public:
    enum class Mode { Read, Create, Update };

    // Opens an existing file for reading; throws when it cannot be opened.
    static RecordFile OpenRead(std::string_view path, std::size_t recordSize);
    // Opens an existing file for reading; nullopt when it cannot be opened (missing, no access).
    static std::optional<RecordFile> TryOpenRead(std::string_view path, std::size_t recordSize);
    // Creates the file empty (an existing file, in any case variant, is rewritten).
    static RecordFile Create(std::string_view path, std::size_t recordSize);
    // Opens an existing file for positioned reads and writes.
    static RecordFile OpenUpdate(std::string_view path, std::size_t recordSize);

    RecordFile(RecordFile&&) noexcept;
    RecordFile& operator=(RecordFile&&) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Reads the next whole record into `record`; reading at the end is error 100.
    void Read(void* record);
    // Writes a record at the current position.
    void Write(const void* record);
    // Moves to record `index` (0-based) for the next read or write.
    void Seek(std::uint64_t index);
    // Number of whole records; a trailing partial record does not count.
    std::uint64_t Count();
    // True when no whole record is left to read.
    bool Eof();
    // Appends the whole records from this file's position to its end to `to`, as they are, and
    // leaves this file at its end; a trailing partial record is left out. The kernel copies them
    // where it can, so a copy of the listing costs what cp costs. The number of records copied.
    std::uint64_t CopyRestTo(RecordFile& to);
    // Writes buffered records and flushes the file to disk.
    void Sync();
    // Flushes and closes; a failed flush is error 101.
    void Close();
    bool IsOpen() const;
    const std::string& Path() const;
    std::size_t RecordSize() const;

  private:
    struct State;
    explicit RecordFile(std::unique_ptr<State> state);
    static std::unique_ptr<State> NewState(int fd, std::string path, std::size_t size,
                                           bool writable);
    std::unique_ptr<State> state_;
};

// A text file read line by line: CR LF and LF both end a line.
class TextReader {
  public:
    static TextReader Open(std::string_view path);
    static std::optional<TextReader> TryOpen(std::string_view path);
    // A reader of standard input.
    static TextReader StandardInput();

    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;
    ~TextReader();

    // Reads the next line, cut at `maxLength` characters (the rest of that line is skipped);
    // false at the end of the file.
    bool ReadLine(std::string& line, std::size_t maxLength = 255);
    bool Eof();
    void Close();

  private:
    struct State;
    explicit TextReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// A text file written with CR LF line ends.
class TextWriter {
  public:
    // Creates the file empty (an existing file, in any case variant, is rewritten).
    static TextWriter Create(std::string_view path);
    // Opens an existing file for appending; nullopt when there is none to append to.
    static std::optional<TextWriter> TryAppend(std::string_view path);
    // A writer on standard output (the DOS empty file name).
    static TextWriter StandardOutput();

    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) noexcept;
    ~TextWriter();

    void Write(std::string_view text);
    void WriteLine(std::string_view text = {});
    // Flushes and closes; a failed flush is error 101.
    void Close();

  private:
    struct State;
    explicit TextWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// An exclusive POSIX record lock on a lock file, held until destruction.
class FileLock {
  public:
    // Waits at most `wait` for the lock; nullopt when it could not be had in time.
    static std::optional<FileLock> Acquire(std::string_view path, std::chrono::milliseconds wait);

    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Gives a fully written temporary file the target's name in one atomic rename: the temporary
// file is flushed to disk first, and the directory after, so a crash leaves the old or the new
// file, never a part of one. `temp` is closed.
void CommitReplacement(RecordFile& temp, std::string_view targetPath);

// Whether CommitReplacement flushes to disk (on unless QUILLARD_NOFSYNC is set, for benchmarks).
bool SyncEnabled();

// How long writers wait for the listing lock: QUILLARD_LOCKWAIT seconds, 30 by default.
std::chrono::milliseconds LockWait();

// A write past the process's file size limit fails as a disk write error (101) instead of
// killing the program; RunMain and the door kit's start call it.
void IgnoreFileSizeSignal();

// Runs a program's body and turns an escaping RunTimeError into the DOS report on standard
// error ("Runtime error N at SSSS:OOOO." and the file and reason) and exit status N.
int RunMain(const std::function<int()>& body);

} // namespace dos
