// The atomic replacement: a fully written temporary file takes the target's name in one rename,
// with the file and then its directory flushed to disk.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/internal.h"

namespace dos {

using detail::Native;
using detail::SplitDirectory;

namespace {

// What a rename needs in a directory that other users may write: the temporary file's name
// still names the file written on `fd` (it can be taken over while it is written), and the new
// file is the old one for the sysop, with its mode and group. The path to rename to.
std::string PrepareTarget(int fd, const std::string& tempPath, std::string_view targetPath,
                          const void* caller) {
    struct stat mine {};
    struct stat named {};
    if (::fstat(fd, &mine) != 0 || ::lstat(tempPath.c_str(), &named) != 0 ||
        mine.st_dev != named.st_dev || mine.st_ino != named.st_ino) {
        Fail(kAccessDenied, tempPath, "temporary file replaced by another", caller);
    }
    const std::string native = Native(targetPath);
    std::string target = ResolveName(native);
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0) {
        if (S_ISREG(old.st_mode)) {
            detail::KeepModeOf(fd, old);
        } else if (S_ISLNK(old.st_mode) && target != native) {
            // A link under another spelling is nobody's file: it goes, the name as spelled
            // takes the file.
            ::unlink(target.c_str());
            target = native;
        }
    }
    return target;
}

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

// A temporary name beside the target that carries the process id, so two runs at once never
// write into one file.
std::string TempPathBeside(const std::string& target) {
    std::string name;
    std::string dir = SplitDirectory(target, name);
    return dir + "." + name + "." + std::to_string(::getpid()) + ".tmp";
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
    std::string target;
    try {
        target = PrepareTarget(temp.Descriptor(), tempPath, targetPath, caller);
    } catch (...) {
        temp.Close();
        throw;
    }
    temp.Close();
    RenameDurably(tempPath, target, caller);
}

__attribute__((noinline)) TextReplacement::TextReplacement(std::string_view targetPath)
    : target_(ResolveName(targetPath)), tempPath_(TempPathBeside(target_)) {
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
    std::string target;
    try {
        target = PrepareTarget(writer_->Descriptor(), tempPath_, target_, caller);
    } catch (...) {
        writer_->Close();
        throw;
    }
    writer_->Close();
    RenameDurably(tempPath_, target, caller);
    committed_ = true;
}

__attribute__((noinline))
RecordReplacement::RecordReplacement(std::string_view targetPath, std::size_t recordSize)
    : target_(ResolveName(targetPath)), tempPath_(TempPathBeside(target_)) {
    file_.emplace(RecordFile::Create(tempPath_, recordSize));
}

RecordReplacement::~RecordReplacement() {
    if (committed_) return;
    try {
        file_->Close();
    } catch (...) {
    }
    ::unlink(tempPath_.c_str());
}

void RecordReplacement::Commit() {
    CommitReplacement(*file_, target_);
    committed_ = true;
}

} // namespace dos
