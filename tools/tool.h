// QUILLKIT's run state and the operations its command table dispatches to. The run state is one
// record, filled once at the start of a run and only read afterwards; every command gets the
// data directory as an argument, so a command can run from a test on any directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/records.h"
#include "platform/files.h"

inline constexpr std::string_view kToolVersion = "3.30";
// The maker's notice that closes the "Created by" lines of the listings (it begins with a blank).
inline constexpr std::string_view kListingNotice = " - freeware for QUILLARD sysops";
// The usage screen's forms of the commands that write named files, shown when the name is missing.
inline constexpr std::string_view kListingUsage =
    "QUILLKIT LISTING/SHORTLIST <textname> <search file>";
inline constexpr std::string_view kPostersUsage = "QUILLKIT POSTERS <textname>";
// The output name that writes to standard output instead of a file (for pipes and cron).
inline constexpr std::string_view kStandardOutputName = "-";
// The search file that LISTING and SHORTLIST read when the command line names none.
inline constexpr std::string_view kDefaultSearchFile = "sniggle.sht";

// A run's exit status, so that a script or cron job can tell what happened. Every failure keeps
// its message on the screen (and, without a terminal, on standard error) and ends with:
inline constexpr int kToolDone = 0;
// a refusal: bad parameters, the listing's lock not had in time, too many entries;
inline constexpr int kToolRefused = 1;
// a file that is not there (DOS error 2); a failed file operation ends the run with its own
// run-time error number instead (3 a data directory not there, 5 a file that cannot be read).
inline constexpr int kToolFileNotFound = dos::kFileNotFound;

// Everything one run of the tool knows, set before the dispatch and not changed by it.
struct ToolRun {
    std::string DataDirectory;  // QUILLARD with its case kept and "/" appended
    std::string CommandWord;    // parameter 1 through NormalizeDirectory
    std::string TextName;       // parameter 2 as typed; IMPORT's mode word
    std::string SearchFileName; // parameter 3 as typed, or "sniggle.sht"; IMPORT's source
    std::string PosterName;     // parameter 4 upper-cased without its first three characters
    std::vector<std::string> Parameters; // every parameter after the command word, as typed
    std::uint8_t CommandCode = 0;
};

// What a command needs of the data directory, checked before it runs: a directory that is not
// there, or a listing that cannot be read, ends the run with the run-time error naming it.
enum class ToolNeeds { Nothing, Directory, Listing };

// One command of the table. Each command's file defines its entry as
//     extern const ToolCommand kRenumberCommand{"RENUMBER", 5, ToolNeeds::Listing, RunRenumber};
// and tools/dispatch.cpp lists it by name.
struct ToolCommand {
    std::string_view word; // found anywhere in the command word, in capitals
    std::uint8_t code;     // the command's number, unique in the table
    ToolNeeds needs;
    int (*run)(const ToolRun& run); // gives the run's exit status
    // Its output name (parameter 2) may be "-": the screen then goes to standard error.
    bool writesToStandardOutput = false;
};

// The entries a search file selects: every entry when the file cannot be opened.
struct ListingSelection {
    SearchCriteria Criteria;
    bool ListAll = true;
};

// --- the start of a run (dispatch.cpp) --------------------------------------------------------

// Fills the parameters and the command code from the command line (without the program name).
ToolRun ReadToolParameters(const std::vector<std::string>& arguments);
// The code of a command word by the substring rule: the last word of the table that occurs in it
// wins; 1 (the usage screen) when none does.
std::uint8_t CommandCodeFor(std::string_view commandWord);
// Reads the search file, named as typed relative to the current directory (not the data one).
ListingSelection ReadSearchCriteria(const std::string& searchFileName);
// A parameter of the form "/X=value", "-X=value", "/X" or "-X".
bool IsToolOption(std::string_view parameter);
// The value of a "/X=value" or "-X=value" parameter after the command word (the letter in either
// case, the value as typed), or of a bare "/X" or "-X" (an empty value); nullopt when absent.
std::optional<std::string> ToolOption(const ToolRun& run, char letter);
// Opens the listing of the data directory for the commands that only read it (no lock: it is
// only ever replaced whole); nullopt, with "QUILLARD.BBS not found..." shown, when it cannot.
std::optional<dos::RecordFile> OpenListingToRead(const std::string& dataDirectory);
// The whole run: console, QUILLARD, parameters, dispatch. The exit status (kToolDone...).
int RunTool(const std::vector<std::string>& arguments);

// --- the commands, one file each; each gives the run's exit status ----------------------------

void ShowUsage();
// LISTING: the detailed listing; an empty output name is standard output.
int WriteDetailedListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                         bool listAll, const std::string& outputName);

enum class ShortListingMode { Short, Posters };
// SHORTLIST and POSTERS: baseName.ASC and baseName.ANS.
int WriteShortListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                      bool listAll, ShortListingMode mode, const std::string& baseName);
// The code text of the ANSI colour sequence of a PC attribute ("1;33;40" for 14).
std::string AnsiColourCode(std::uint8_t value);
// Writes ESC [ code m, without a line end.
void WriteAnsiColour(dos::TextWriter& file, std::string_view code);
// RENUMBER.
int RenumberListing(const std::string& dataDirectory);
// IMPORT: mode word and source file as typed, the poster name as the dispatcher made it;
// `quiet` (/Q) leaves out the lines shown per entry.
int ImportEntries(const std::string& dataDirectory, const std::string& modeWord,
                  const std::string& sourceName, const std::string& posterName, bool quiet = false);
// HTML: the entries LISTING would write as one self-contained web page, without the posters;
// `bbsName` (/B=, code page 437), when not empty, heads its title and heading.
int WriteHtmlListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                     const std::string& pageName, const std::string& bbsName = {});
// JSON: the same entries as a JSON array, posters included.
int WriteJsonListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                     const std::string& fileName);
// CHECK: the damaged records of the listing, or of `fileName` (as typed) when it is not empty;
// exit 1 when there is one. With `repair` (CHECK /R), the listing rewritten whole under its lock.
int CheckListing(const std::string& dataDirectory, const std::string& fileName, bool repair);
// SEARCHFILE and COLORS.
void CreateSearchFile();
void ColourEditor(const std::string& dataDirectory, std::string_view version);
