// Whose files are read: in a data directory that other users may write, a file is read only when
// it is a regular file reached without a link of another user's, and a command file also needs a
// trusted owner and no group or other write bit. What is refused counts as absent and is told.
#pragma once

#include <functional>
#include <string_view>

namespace dos {

enum class ReadTrust {
    // A link is followed when its owner is this process's user, root or the owner of the
    // directory that holds it (the kernel's protected_symlinks rule); only a regular file is read.
    Data,
    // As Data, and the file's owner is this process's user, root or the owner of the directory
    // named in its path, and neither its group nor others may write it: its lines are run.
    Command,
};

// Where a file that was not read is told, as one line naming it and why. The door logs it; the
// default writes it on standard error, for the tool.
using RefusalReport = std::function<void(std::string_view line)>;
void SetRefusalReport(RefusalReport report);

} // namespace dos
