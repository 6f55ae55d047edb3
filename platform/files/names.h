// File names: the data directory, the case-insensitive lookup, existence, delete and rename.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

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
// Deletes the file under this name and under every case variant of it: a symbolic link is
// removed, never followed, and so is a FIFO; a directory or device is left. The number removed.
int DeleteWithVariants(std::string_view path);

// The file under this name, or a case variant, that this process made since `since`: a regular
// file (not a link), the process's user's, with no other name. nullopt when there is none.
std::optional<std::string> FindFileMadeSince(std::string_view path,
                                             std::chrono::system_clock::time_point since);

// DOS rename: fails with error 5 when the target exists, 2 when the source does not.
void RenameFile(std::string_view from, std::string_view to);

// Gives an existing file a second name, as a file kept beside the one that is about to be
// replaced: a hard link, or a copy flushed to disk where the file system has no links. Refused
// with error 5 when the second name exists, so a kept file is never overwritten.
void KeepUnderSecondName(std::string_view path, std::string_view secondName);

} // namespace dos
