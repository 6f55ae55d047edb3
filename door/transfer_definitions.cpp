// QUILLARD.XFR, the sysop's transfer definitions: "#" starts a protocol and "@" gives its
// command line, "[" starts an archive format and "+" gives its; the placeholders *P, *B and *F
// take the current caller's values each time the file is read.
#include "door/transfer_definitions.h"

#include "platform/files.h"

namespace {

constexpr std::size_t kLineLength = 255;
constexpr std::size_t kNameLength = 75;
constexpr std::size_t kExtensionLength = 3;
constexpr std::size_t kParametersLength = 75;

// The program runs to the first blank; the parameters keep that blank in front.
void SetCommand(TransferEntry& entry, std::string_view command) {
    const std::size_t blank = command.find(' ');
    entry.HasCommand = true;
    entry.Program = std::string(command.substr(0, blank));
    entry.Parameters = blank == std::string_view::npos
                           ? ""
                           : std::string(command.substr(blank, kParametersLength));
}

std::string SpeedDigits(std::string_view speed) {
    return std::string(speed.substr(0, speed.find(' ')));
}

} // namespace

std::string ReplaceFirst(std::string text, std::string_view placeholder, std::string_view value) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
    return text;
}

TransferDefinitions ParseTransferDefinitions(const std::vector<std::string>& lines,
                                             const TransferValues& values) {
    TransferDefinitions definitions;
    // The entry that the next command line belongs to: none before the first "#" or "[" line,
    // and none after a tenth one, whose command must not land on the ninth.
    TransferEntry* protocol = nullptr;
    TransferEntry* archiver = nullptr;
    for (const std::string& whole : lines) {
        const std::string_view line = std::string_view(whole).substr(0, kLineLength);
        if (line.empty()) continue;
        const std::string_view rest = line.substr(1);
        switch (line[0]) {
        case '#':
            protocol = nullptr;
            if (definitions.Protocols.size() < kMaxTransferEntries) {
                definitions.Protocols.emplace_back().Name = rest.substr(0, kNameLength);
                protocol = &definitions.Protocols.back();
            }
            break;
        case '[':
            archiver = nullptr;
            if (definitions.Archivers.size() < kMaxTransferEntries) {
                definitions.Archivers.emplace_back().Name = rest.substr(0, kExtensionLength);
                archiver = &definitions.Archivers.back();
            }
            break;
        case '@':
            if (protocol) SetCommand(*protocol, rest);
            break;
        case '+':
            if (archiver) SetCommand(*archiver, rest);
            break;
        default: break; // comments, empty lines
        }
    }
    for (TransferEntry& entry : definitions.Protocols) {
        entry.Parameters =
            ReplaceFirst(entry.Parameters, "*P", std::to_string(values.PortNumber + 1));
        entry.Parameters = ReplaceFirst(entry.Parameters, "*B", SpeedDigits(values.SpeedText));
    }
    for (TransferEntry& entry : definitions.Archivers) {
        entry.Parameters = ReplaceFirst(entry.Parameters, "*F", values.ListingBaseName);
    }
    return definitions;
}

std::optional<TransferDefinitions> ReadTransferDefinitions(std::string_view path,
                                                           const TransferValues& values) {
    // Its lines are run as the door's user: a file that another user could have written counts
    // as none, and the refusal is logged with its reason.
    std::optional<dos::TextReader> reader = dos::TextReader::TryOpen(path, dos::ReadTrust::Command);
    if (!reader) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (reader->ReadLine(line, kLineLength)) lines.push_back(line);
    reader->Close();
    return ParseTransferDefinitions(lines, values);
}

std::string TransferCommandLine(const TransferEntry& entry, std::string_view file) {
    return entry.Parameters + " " + std::string(file);
}
