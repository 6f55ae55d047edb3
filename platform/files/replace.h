// The atomic replacement of a file by a fully written temporary file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/record_file.h"
#include "platform/files/text_file.h"

namespace dos {

// Gives a fully written temporary file the target's name in one atomic rename: the temporary
// file is flushed to disk first, and the directory after, so a crash leaves the old or the new
// file, never a part of one. `temp` is closed.
void CommitReplacement(RecordFile& temp, std::string_view targetPath);

// A text file that takes the place of `targetPath` only once it is whole, for files that others
// read while they are rewritten (a page a web server hands out). It is written under a
// temporary name beside the target that carries the process id, so two runs at once never
// write into one file; `Commit` flushes it and renames it over the target. Destroyed before
// that (a failed write on the way), it deletes the temporary file and the target stays as it was.
class TextReplacement {
  public:
    explicit TextReplacement(std::string_view targetPath);
    TextReplacement(const TextReplacement&) = delete;
    TextReplacement& operator=(const TextReplacement&) = delete;
    ~TextReplacement();

    TextWriter& Writer() { return *writer_; }
    void Commit();

  private:
    std::string target_;
    std::string tempPath_;
    std::optional<TextWriter> writer_;
    bool committed_ = false;
};

// The same for a file of records that programs read while it is rewritten (the colours, read
// at every door start): never empty or short under its name, only old or new.
class RecordReplacement {
  public:
    RecordReplacement(std::string_view targetPath, std::size_t recordSize);
    RecordReplacement(const RecordReplacement&) = delete;
    RecordReplacement& operator=(const RecordReplacement&) = delete;
    ~RecordReplacement();

    RecordFile& File() { return *file_; }
    void Commit();

  private:
    std::string target_;
    std::string tempPath_;
    std::optional<RecordFile> file_;
    bool committed_ = false;
};

// Whether CommitReplacement flushes to disk (on unless QUILLARD_NOFSYNC is set, for benchmarks).
bool SyncEnabled();

} // namespace dos
