// The atomic replacement of a file by a fully written temporary file.
#pragma once

#include <string_view>

#include "platform/files/record_file.h"

namespace dos {

// Gives a fully written temporary file the target's name in one atomic rename: the temporary
// file is flushed to disk first, and the directory after, so a crash leaves the old or the new
// file, never a part of one. `temp` is closed.
void CommitReplacement(RecordFile& temp, std::string_view targetPath);

// Whether CommitReplacement flushes to disk (on unless QUILLARD_NOFSYNC is set, for benchmarks).
bool SyncEnabled();

} // namespace dos
