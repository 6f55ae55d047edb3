// The start of a QUILLKIT run: the console, the data directory from QUILLARD, the parameters,
// and the one table of command words through which every command is reached. A command word
// selects the last table word that occurs anywhere in it, so POSTERSLISTING runs POSTERS.
#include "listing/listing.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

constexpr std::uint8_t kUsageCode = 1;
constexpr std::uint8_t kListingCode = 3;

// What a command needs of the data directory, checked before it runs: a directory that is not
// there, or a listing that cannot be read, ends the run with the run-time error naming it.
enum class Needs { Nothing, Directory, Listing };

struct ToolCommand {
    std::string_view word;
    std::uint8_t code;
    Needs needs;
    int (*run)(ToolRun& run); // the exit status
};

// In the order of the substring tests: a later match overrides an earlier one.
constexpr ToolCommand kToolCommands[] = {
    {"SEARCHFILE", 2, Needs::Nothing,
     [](ToolRun&) {
         CreateSearchFile();
         return kToolDone;
     }},
    {"LISTING", kListingCode, Needs::Listing,
     [](ToolRun& run) {
         ReadSearchCriteria(run);
         return WriteDetailedListing(run.DataDirectory, run.Criteria, run.ListAll, run.TextName);
     }},
    {"IMPORT", 4, Needs::Listing,
     [](ToolRun& run) {
         return ImportEntries(run.DataDirectory, run.TextName, run.SearchFileName, run.PosterName);
     }},
    {"RENUMBER", 5, Needs::Listing,
     [](ToolRun& run) { return RenumberListing(run.DataDirectory); }},
    {"SHORTLIST", 6, Needs::Listing,
     [](ToolRun& run) {
         ReadSearchCriteria(run);
         return WriteShortListing(run.DataDirectory, run.Criteria, run.ListAll,
                                  ShortListingMode::Short, run.TextName);
     }},
    {"POSTERS", 7, Needs::Listing,
     [](ToolRun& run) {
         run.ListAll = true;
         return WriteShortListing(run.DataDirectory, run.Criteria, run.ListAll,
                                  ShortListingMode::Posters, run.TextName);
     }},
    {"COLORS", 8, Needs::Directory,
     [](ToolRun& run) {
         ColourEditor(run.DataDirectory, kToolVersion);
         return kToolDone;
     }},
    {"HTML", 9, Needs::Listing,
     [](ToolRun& run) {
         ReadSearchCriteria(run);
         return WriteHtmlListing(run.DataDirectory, run.Criteria, run.ListAll, run.TextName);
     }},
    {"JSON", 10, Needs::Listing,
     [](ToolRun& run) {
         ReadSearchCriteria(run);
         return WriteJsonListing(run.DataDirectory, run.Criteria, run.ListAll, run.TextName);
     }},
};

void CheckWhatTheCommandNeeds(const ToolCommand& command, const std::string& dataDirectory) {
    if (command.needs == Needs::Nothing) return;
    dos::CheckDataDirectory(dataDirectory);
    if (command.needs == Needs::Listing) {
        dos::CheckReadableIfPresent(dos::JoinPath(dataDirectory, "quillard.bbs"));
    }
}

const ToolCommand* CommandOfCode(std::uint8_t code) {
    for (const ToolCommand& command : kToolCommands) {
        if (command.code == code) return &command;
    }
    return nullptr;
}

} // namespace

std::uint8_t CommandCodeFor(std::string_view commandWord) {
    std::uint8_t code = kUsageCode;
    for (const ToolCommand& command : kToolCommands) {
        if (commandWord.find(command.word) != std::string_view::npos) code = command.code;
    }
    return code;
}

ToolRun ReadToolParameters(const std::vector<std::string>& arguments) {
    ToolRun run;
    auto parameter = [&](std::size_t n) { return n < arguments.size() ? arguments[n] : ""; };
    run.CommandWord = parameter(0);
    NormalizeDirectory(run.CommandWord);
    run.TextName = parameter(1);
    run.SearchFileName = arguments.size() < 3 ? std::string(kDefaultSearchFile) : parameter(2);
    // The first three characters are meant to be "/P=" but are not looked at.
    std::string poster = parameter(3);
    run.PosterName = UpperCopy(poster.size() > 3 ? poster.substr(3) : "");
    run.CommandCode = arguments.empty() ? kUsageCode : CommandCodeFor(run.CommandWord);
    return run;
}

void ReadSearchCriteria(ToolRun& run) {
    // The search file is named as typed, relative to the current directory, not the data one.
    auto file = dos::RecordFile::TryOpenRead(run.SearchFileName, kSearchCriteriaSize);
    if (!file) {
        run.ListAll = true;
        return;
    }
    CriteriaRecord record;
    file->Read(record.data());
    file->Close();
    run.Criteria = DecodeCriteria(record);
    run.ListAll = false;
}

std::optional<dos::RecordFile> OpenListingToRead(const std::string& dataDirectory) {
    auto listing = dos::RecordFile::TryOpenRead(dos::JoinPath(dataDirectory, "quillard.bbs"),
                                                kListingEntrySize);
    if (!listing) ShowFailure("QUILLARD.BBS not found in directory : " + dataDirectory + "!!");
    return listing;
}

int RunTool(const std::vector<std::string>& arguments) {
    ToolRun run = ReadToolParameters(arguments);
    // A detailed listing on standard output must not get the screen mixed into it.
    bool listingToStandardOutput = run.CommandCode == kListingCode && run.TextName.empty();
    console::Init(listingToStandardOutput);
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
        if (const ToolCommand* command = CommandOfCode(run.CommandCode)) {
            CheckWhatTheCommandNeeds(*command, run.DataDirectory);
            status = command->run(run);
        } else {
            ShowUsage();
        }
    }
    console::SetForeground(7);
    console::Flush();
    return status;
}
