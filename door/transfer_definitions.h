// The transfer definitions of QUILLARD.XFR: the protocols and archive formats that the sysop
// declares, with the caller's values put into their parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One protocol ("#" and "@" lines) or archive format ("[" and "+" lines).
struct TransferEntry {
    // The protocol's name, or the archive format's extension (also its name in the menu).
    std::string Name;
    // False when no command line followed: choosing the entry runs nothing.
    bool HasCommand = false;
    std::string Program;
    // Begins with the blank that ended the program name; placeholders already replaced.
    std::string Parameters;
};

struct TransferDefinitions {
    std::vector<TransferEntry> Protocols;
    std::vector<TransferEntry> Archivers;
};

// What the placeholders stand for: *P the port counted from 1, *B the speed's digits, *F the
// listing's base name.
struct TransferValues {
    int PortNumber = 0; // counted from 0, as the call data has it
    std::string SpeedText;
    std::string ListingBaseName;
};

// A menu holds at most nine of each kind: the caller picks with one digit.
inline constexpr std::size_t kMaxTransferEntries = 9;

// The lines of the file, each at most 255 characters. Lines of other kinds, command lines that
// belong to no entry and entries past the ninth of their kind are ignored.
TransferDefinitions ParseTransferDefinitions(const std::vector<std::string>& lines,
                                             const TransferValues& values);
// The whole file; nullopt when it cannot be opened, or when it is not a regular file of the
// door's user, root or the directory's owner that no one else may write.
std::optional<TransferDefinitions> ReadTransferDefinitions(std::string_view path,
                                                           const TransferValues& values);

// `text` with the first occurrence of `placeholder` replaced by `value`.
std::string ReplaceFirst(std::string text, std::string_view placeholder, std::string_view value);

// The command line a program of `entry` gets: its parameters, a blank and the file.
std::string TransferCommandLine(const TransferEntry& entry, std::string_view file);
