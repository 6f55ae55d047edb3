// The data directory before a program uses it: QUILLARD set, the directory there and readable,
// and the files a command reads readable when they exist.
#pragma once

#include <string_view>

namespace dos {

// Whether QUILLARD names a data directory (set and not empty).
bool DataDirectorySet();
// The data directory before a program uses it: QUILLARD unset or empty, or a directory that is
// not there (or not a directory), is error 3; one this process cannot read or search is error 5.
// The report names the directory, or says that QUILLARD is not set.
void CheckDataDirectory(std::string_view directory);
// The same for a program that makes files there: a directory this process cannot write is error
// 5 as well, naming it and `why` it must be written.
void CheckWritableDataDirectory(std::string_view directory, std::string_view why);
// A file that exists but cannot be opened for reading is the run-time error of the failed open
// (5 for no access), naming it; a missing file passes, for the caller's own "not found".
void CheckReadableIfPresent(std::string_view path);

} // namespace dos
