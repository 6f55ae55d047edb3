// The atomic replacement: a fully written temporary file takes the target's name in one rename,
// with the file and then its directory flushed to disk.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {

using detail::SplitDirectory;

namespace {

void RenameDurably(const std::string& tempPath, const std::string& target, const void* caller) {
    if (::rename(tempPath.c_str(), target.c_str()) != 0) FailErrno(errno, target, caller, true);
    if (SyncEnabled()) {
        // The rename itself reaches the disk only with the directory.
        std::string name;
        std::string dir = SplitDirectory(target, name);
        int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
}

} // namespace

bool SyncEnabled() {
    static const bool enabled = std::getenv("QUILLARD_NOFSYNC") == nullptr;
    return enabled;
}

__attribute__((noinline)) void CommitReplacement(RecordFile& temp, std::string_view targetPath) {
    const void* caller = QUILL_CALLER;
    std::string tempPath = temp.Path();
    if (SyncEnabled()) temp.Sync();
    temp.Close();
    RenameDurably(tempPath, ResolveName(targetPath), caller);
}

__attribute__((noinline)) TextReplacement::TextReplacement(std::string_view targetPath)
    : target_(ResolveName(targetPath)) {
    std::string name;
    std::string dir = SplitDirectory(target_, name);
    tempPath_ = dir + "." + name + "." + std::to_string(::getpid()) + ".tmp";
    writer_.emplace(TextWriter::Create(tempPath_));
}

TextReplacement::~TextReplacement() {
    if (committed_) return;
    try {
        writer_->Close();
    } catch (...) {
    }
    ::unlink(tempPath_.c_str());
}

__attribute__((noinline)) void TextReplacement::Commit() {
    const void* caller = QUILL_CALLER;
    if (SyncEnabled()) writer_->Sync();
    writer_->Close();
    RenameDurably(tempPath_, target_, caller);
    committed_ = true;
}

} // namespace dos
