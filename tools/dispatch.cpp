// The start of a QUILLKIT run: the console, the data directory from QUILLARD, the parameters,
// and the one table of command words through which every command is reached. A command word
// selects the last table word that occurs anywhere in it, so POSTERSLISTING runs POSTERS.
#include <cctype>

#include "listing/listing.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

// The table: each command's entry is defined in the command's own file. In the order of the
// substring tests, a later match overriding an earlier one; a new command is one line here.
#define QUILLKIT_COMMANDS(COMMAND)                                                                 \
    COMMAND(kSearchFileCommand)                                                                    \
    COMMAND(kListingCommand)                                                                       \
    COMMAND(kImportCommand)                                                                        \
    COMMAND(kRenumberCommand)                                                                      \
    COMMAND(kShortListCommand)                                                                     \
    COMMAND(kPostersCommand)                                                                       \
    COMMAND(kColorsCommand)                                                                        \
    COMMAND(kHtmlCommand)                                                                          \
    COMMAND(kJsonCommand)                                                                          \
    COMMAND(kCheckCommand)                                                                         \
    COMMAND(kVerifyCommand)

#define QUILLKIT_DECLARE_COMMAND(entry) extern const ToolCommand entry;
QUILLKIT_COMMANDS(QUILLKIT_DECLARE_COMMAND)

namespace {

constexpr std::uint8_t kUsageCode = 1;

#define QUILLKIT_LIST_COMMAND(entry) &entry,
constexpr const ToolCommand* kToolCommands[] = {QUILLKIT_COMMANDS(QUILLKIT_LIST_COMMAND)};

void CheckWhatTheCommandNeeds(const ToolCommand& command, const std::string& dataDirectory) {
    if (command.needs == ToolNeeds::Nothing) return;
    dos::CheckDataDirectory(dataDirectory);
    if (command.needs == ToolNeeds::Listing) {
        dos::CheckReadableIfPresent(dos::JoinPath(dataDirectory, kListingFileName));
    }
}

const ToolCommand* CommandOfCode(std::uint8_t code) {
    for (const ToolCommand* command : kToolCommands) {
        if (command->code == code) return command;
    }
    return nullptr;
}

} // namespace

bool IsToolOption(std::string_view parameter) {
    bool marked = parameter.size() >= 2 && (parameter[0] == '/' || parameter[0] == '-');
    return marked && (parameter.size() == 2 || parameter[2] == '=');
}

std::uint8_t CommandCodeFor(std::string_view commandWord) {
    std::uint8_t code = kUsageCode;
    for (const ToolCommand* command : kToolCommands) {
        if (commandWord.find(command->word) != std::string_view::npos) code = command->code;
    }
    return code;
}

ToolRun ReadToolParameters(const std::vector<std::string>& arguments) {
    ToolRun run;
    auto parameter = [&](std::size_t n) { return n < arguments.size() ? arguments[n] : ""; };
    run.CommandWord = parameter(0);
    NormalizeDirectory(run.CommandWord);
    run.TextName = parameter(1);
    // "HTML page.html /B=..." names no search file.
    const bool searchFileGiven = arguments.size() >= 3 && !IsToolOption(arguments[2]);
    run.SearchFileName = searchFileGiven ? parameter(2) : std::string(kDefaultSearchFile);
    // The first three characters are meant to be "/P=" but are not looked at.
    std::string poster = parameter(3);
    run.PosterName = UpperCopy(poster.size() > 3 ? poster.substr(3) : "");
    if (!arguments.empty()) run.Parameters.assign(arguments.begin() + 1, arguments.end());
    run.CommandCode = arguments.empty() ? kUsageCode : CommandCodeFor(run.CommandWord);
    return run;
}

ListingSelection ReadSearchCriteria(const std::string& searchFileName) {
    auto file = dos::RecordFile::TryOpenRead(searchFileName, kSearchCriteriaSize);
    if (!file) return {};
    CriteriaRecord record;
    file->Read(record.data());
    file->Close();
    return {DecodeCriteria(record), false};
}

std::optional<std::string> ToolOption(const ToolRun& run, char letter) {
    for (const std::string& parameter : run.Parameters) {
        if (IsToolOption(parameter) && std::toupper(static_cast<unsigned char>(parameter[1])) ==
                                           std::toupper(static_cast<unsigned char>(letter))) {
            return parameter.size() == 2 ? std::string() : parameter.substr(3);
        }
    }
    return std::nullopt;
}

std::optional<dos::RecordFile> OpenListingToRead(const std::string& dataDirectory) {
    auto listing = dos::RecordFile::TryOpenRead(dos::JoinPath(dataDirectory, kListingFileName),
                                                kListingEntrySize);
    if (!listing) ShowFailure("QUILLARD.BBS not found in directory : " + dataDirectory + "!!");
    return listing;
}

int RunTool(const std::vector<std::string>& arguments) {
    ToolRun run = ReadToolParameters(arguments);
    const ToolCommand* command = CommandOfCode(run.CommandCode);
    // Output on standard output must not get the screen mixed into it. LISTING without a name
    // writes there too.
    bool toStandardOutput = command && command->writesToStandardOutput &&
                            (run.TextName == kStandardOutputName ||
                             (command == &kListingCommand && run.TextName.empty()));
    console::Init(toStandardOutput);
    console::Window(1, 1, 80, 25);
    console::ClearScreen();

    int status = kToolDone;
    if (!dos::DataDirectorySet()) {
        ShowFailure("QUILLARD environment variable not found!!");
        status = kToolRefused;
    } else {
        run.DataDirectory = dos::DataDirectoryFromEnvironment();
        console::ClearScreen();
        console::SetForeground(11);
        if (command) {
            CheckWhatTheCommandNeeds(*command, run.DataDirectory);
            status = command->run(run);
        } else {
            ShowUsage();
            // A misspelt word is a failure, or a cron line with a typo would pass for done.
            if (!arguments.empty() && !arguments[0].empty()) {
                console::AlsoToStandardError("\"" + arguments[0] + "\" names no command");
                status = kToolRefused;
            }
        }
    }
    console::SetForeground(7);
    console::Flush();
    return status;
}
