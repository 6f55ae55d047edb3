// QUILLKIT's run state and the operations its command table dispatches to. The run state is one
// record, filled once at the start of a run and only read afterwards; every command gets the
// data directory as an argument, so a command can run from a test on any directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/records.h"
#include "platform/files.h"

inline constexpr std::string_view kToolVersion = "3.30";
// The maker's notice that closes the "Created by" lines of the listings (it begins with a blank).
inline constexpr std::string_view kListingNotice = " - freeware for QUILLARD sysops";
// The search file that LISTING and SHORTLIST read when the command line names none.
inline constexpr std::string_view kDefaultSearchFile = "sniggle.sht";

// Everything one run of the tool knows, set before the dispatch and not changed by it.
struct ToolRun {
    std::string DataDirectory;  // QUILLARD with its case kept and "/" appended
    std::string CommandWord;    // parameter 1 through NormalizeDirectory
    std::string TextName;       // parameter 2 as typed; IMPORT's mode word
    std::string SearchFileName; // parameter 3 as typed, or "sniggle.sht"; IMPORT's source
    std::string PosterName;     // parameter 4 upper-cased without its first three characters
    std::uint8_t CommandCode = 0;
    SearchCriteria Criteria;
    bool ListAll = false;
};

// --- the start of a run (dispatch.cpp) --------------------------------------------------------

// Fills the parameters and the command code from the command line (without the program name).
ToolRun ReadToolParameters(const std::vector<std::string>& arguments);
// The code of a command word by the substring rule: the last word of the table that occurs in it
// wins; 1 (the usage screen) when none does.
std::uint8_t CommandCodeFor(std::string_view commandWord);
// Reads the search file named by the run into its criteria; `ListAll` when it cannot be opened.
void ReadSearchCriteria(ToolRun& run);
// The whole run: console, QUILLARD, parameters, dispatch. The exit status.
int RunTool(const std::vector<std::string>& arguments);

// --- the commands, one file each --------------------------------------------------------------

void ShowUsage();
// LISTING: the detailed listing; an empty output name is standard output.
void WriteDetailedListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                          bool listAll, const std::string& outputName);

enum class ShortListingMode { Short, Posters };
// SHORTLIST and POSTERS: baseName.ASC and baseName.ANS.
void WriteShortListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                       bool listAll, ShortListingMode mode, const std::string& baseName);
// The code text of the ANSI colour sequence of a PC attribute ("1;33;40" for 14).
std::string AnsiColourCode(std::uint8_t value);
// Writes ESC [ code m, without a line end.
void WriteAnsiColour(dos::TextWriter& file, std::string_view code);
// RENUMBER.
void RenumberListing(const std::string& dataDirectory);
// IMPORT: mode word and source file as typed, the poster name as the dispatcher made it.
void ImportEntries(const std::string& dataDirectory, const std::string& modeWord,
                   const std::string& sourceName, const std::string& posterName);
// HTML: the entries LISTING would write as one self-contained web page, without the posters.
void WriteHtmlListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                      bool listAll, const std::string& pageName);
// JSON: the same entries as a JSON array, posters included.
void WriteJsonListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                      bool listAll, const std::string& fileName);
// SEARCHFILE and COLORS.
void CreateSearchFile();
void ColourEditor(const std::string& dataDirectory, std::string_view version);
