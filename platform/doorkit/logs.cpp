// The kit's files for the sysop: the debug log (DOORKIT_DEBUG) and the directories of the door's
// error logs (DOORKIT_LOGDIR, else the executable's directory and then the current one).
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit {

void DebugLog(std::string_view text) {
    std::string path = kit::Environment("DOORKIT_DEBUG");
    if (path.empty()) return;
    // Settings and drop file lines are outside text: none of their bytes may break the line.
    std::string line = DateText() + " " + TimeText() + " " + cp437::WithoutControls(text) + "\r\n";
    // A debug log that cannot be written must not end the call: it is left out. A link in its
    // place is never written through, nor a file made where a dangling one points.
    // Nor a FIFO there: the open does not wait for a reader and only a regular file is written.
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

namespace kit {

void LogSettings() {
    static constexpr const char* kSettings[] = {
        "DOORKIT_PORT",       "DOORKIT_CHARSET", "DOORKIT_LOCAL",     "DOORKIT_IDLE",
        "DOORKIT_LOGDIR",     "DOORKIT_DEBUG",   "DOORKIT_DROPFILE",  "DOORKIT_SYSOP",
        "DOORKIT_BBSNAME",    "DOORKIT_LINK",    "DOORKIT_TIME_UNIT", "DOORKIT_NAME",
        "DOORKIT_SYSOP_LEVEL"};
    if (Environment("DOORKIT_DEBUG").empty()) return;
    std::string unset;
    for (const char* name : kSettings) {
        std::string value = Environment(name);
        if (value.empty()) {
            unset += unset.empty() ? name : std::string(", ") + name;
        } else {
            DebugLog(std::string("setting ") + name + "=" + value);
        }
    }
    if (!unset.empty()) DebugLog("unset: " + unset);
}

} // namespace kit

namespace {

std::string WithSlash(std::string directory) {
    if (directory.back() != '/' && directory.back() != '\\') directory += '/';
    return directory;
}

} // namespace

std::vector<std::string> LogDirectories() {
    std::string setting = kit::Environment("DOORKIT_LOGDIR");
    if (!setting.empty()) return {WithSlash(setting)};
    std::vector<std::string> directories;
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        std::string exe(buffer, static_cast<std::size_t>(n));
        std::string directory = exe.substr(0, exe.rfind('/') + 1);
        // An installed door's directory is seldom the BBS user's to write: the host's node
        // directory, the current one, takes the logs then.
        if (!directory.empty() && ::access(directory.c_str(), W_OK) == 0) {
            directories.push_back(directory);
        }
    }
    directories.push_back("./");
    return directories;
}

} // namespace doorkit
