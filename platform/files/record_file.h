// Headerless files of fixed-size records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// A headerless file of fixed-size records, read and written through a buffer.
class RecordFile {
  public:
    enum class Mode { Read, Create, Update };

    // Opens an existing file for reading; throws when it cannot be opened. Both reads follow the
    // rule of platform/files/trust.h: a refused file is an absent one.
    static RecordFile OpenRead(std::string_view path, std::size_t recordSize);
    // Opens an existing file for reading; nullopt when it cannot be opened (missing, no access).
    static std::optional<RecordFile> TryOpenRead(std::string_view path, std::size_t recordSize);
    // Creates the file new: what stood under the name or a case variant of it is removed first
    // (a link is removed, never followed); a replaced file's mode is kept.
    static RecordFile Create(std::string_view path, std::size_t recordSize);
    // Opens an existing file for positioned reads and writes; a symbolic link is error 5.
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
    // Writes `count` records that lie one after the other at `records`, as Write would one by
    // one; a large block goes to the file at once, not through the buffer.
    void WriteMany(const void* records, std::size_t count);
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
    // Gives this file the permission bits and group of the regular file at `path` (not
    // followed), as a replacement of it; nothing when there is none.
    void TakeModeOf(std::string_view path);
    bool IsOpen() const;
    const std::string& Path() const;
    std::size_t RecordSize() const;

  private:
    struct State;
    explicit RecordFile(std::unique_ptr<State> state);
    static std::unique_ptr<State> NewState(int fd, std::string path, std::size_t size,
                                           bool writable);
    int Descriptor() const;
    std::unique_ptr<State> state_;
    friend void CommitReplacement(RecordFile& temp, std::string_view targetPath);
};

} // namespace dos
