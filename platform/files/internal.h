// What the file services' sources share and nothing outside them uses: the buffer size, the
// caller's address for run-time errors, path splitting, and the checked open, read and write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"

// The return address of the public file service, so a run-time error names the caller's line.
#define QUILL_CALLER __builtin_return_address(0)

namespace dos::detail {

constexpr std::size_t kBufferSize = 64 * 1024;

// The directory part of `path` (with its trailing "/", or empty) and, in `name`, the last part.
std::string SplitDirectory(std::string_view path, std::string& name);

// DOS paths may arrive with backslashes (a sysop's habit); POSIX wants slashes.
std::string Native(std::string_view path);

// open(2) with O_CLOEXEC, mode 0666 less the umask; a failure is the run-time error of `caller`.
int OpenFile(const std::string& path, int flags, const void* caller);

void WriteAll(int fd, const unsigned char* data, std::size_t size, const std::string& path,
              const void* caller);

// One read(2), retried on EINTR; 0 at the end.
std::size_t ReadSome(int fd, unsigned char* data, std::size_t size, const std::string& path,
                     const void* caller);

} // namespace dos::detail
