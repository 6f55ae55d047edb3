// A directory that only this process's user may enter, for files another user of a shared
// directory must not swap between their making and their use (a download's files).
#pragma once

#include <string>
#include <string_view>

namespace dos {

class PrivateDirectory {
  public:
    // A fresh 0700 directory under the system's temporary directory (TMPDIR, else /tmp), whose
    // sticky bit keeps other users from renaming it away; where none can be made there, under
    // `fallback` (a directory, or empty for the current one). A run-time error when neither can.
    // Those that killed programs of this user left there are removed first.
    static PrivateDirectory Make(std::string_view fallback);

    PrivateDirectory(PrivateDirectory&& other) noexcept;
    PrivateDirectory& operator=(PrivateDirectory&&) = delete;
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    // Removes the directory and everything in it; links in it are removed, never followed.
    ~PrivateDirectory();

    // The directory, ending in "/".
    const std::string& Path() const { return path_; }

  private:
    explicit PrivateDirectory(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

} // namespace dos
