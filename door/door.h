// The door's shared header: its run state in one record (start-up settings, colours, the
// browser's state), the door's own output operations, the paths of its files, and every door
// operation that one door file calls in another. Door files include this and the door kit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing.h"
#include "listing/records.h"
#include "platform/doorkit/doorkit.h"

// --- the run state ----------------------------------------------------------------------------

// The letters the browser's prompt accepts at a moment, kept upper-case.
struct CommandLetterSet {
    std::string Letters;

    // `letter` compared upper-cased (a to z only).
    bool Has(char letter) const;
    void Add(char letter);
    void Remove(char letter);
};

// Everything the door keeps for the whole run; one instance, reached through Door().
struct DoorState {
    // Set by start-up.
    std::string DataDirectory; // ends in "/" or "\"; the case of QUILLARD is kept
    // None without a usable /S= (missing, or not a number): then only the sysop may nuke, since
    // a slip in the door's command line must not let every caller empty the shared listing.
    std::optional<std::int16_t> MinNukeLevel;
    std::string ListingBaseName; // as typed after /L= (a path keeps its case)
    bool ListingNameGiven = false;
    std::string NodeNumber = "001";
    bool NodeGiven = false; // /N was given: the drop file's node does not count
    bool RipDetectionAllowed = true;
    bool UsageWanted = false;
    // Indexed by ColorRole (kEntryNumberColor ... kTitleColor).
    std::array<ColorPair, kColorSchemeSize> Colors{};
    int StartupTextAttribute = 7;
    bool DesqviewPresent = false;
    std::uint8_t DesqviewMajor = 0;
    std::uint8_t DesqviewMinor = 0;

    // The browser's state, carried from cycle to cycle.
    SearchCriteria Criteria;
    bool SearchOff = true;
    long PageTop = 1;
    CommandLetterSet CommandLetters;
    bool MayNuke = false;
    char CommandKey = ' ';
    int EntryNumber = 0;
    char FirstListingAnswer = ' ';
    // The entry that EntryNumber named when the caller typed it, as this node showed it; a
    // change of the listing acts on that number only while it is still this entry.
    std::optional<ListingEntry> ChosenEntry;
};
DoorState& Door();
// Back to the defaults above (tests run several doors in one process).
void ResetDoor();

// The colour pair of a role.
ColorPair RoleColor(ColorRole role);

// --- paths ------------------------------------------------------------------------------------

// The ListingFile, "QUILLARD.BBS" in the data directory.
std::string ListingPath();
// This node's SearchResultFile in the data directory.
std::string SearchResultPath();
// The file whose lock the door on this node holds while it runs.
std::string NodeClaimPath();
// A file of the data directory.
std::string DataFilePath(std::string_view name);

// --- output -----------------------------------------------------------------------------------

// WriteLine / WriteText without blink; the Fg forms on black.
void PutLine(int background, int foreground, std::string_view text);
void PutLineFg(int foreground, std::string_view text);
void PutText(int background, int foreground, std::string_view text);
void PutTextFg(int foreground, std::string_view text);
// The same in a role's colour pair.
void PutLine(ColorRole role, std::string_view text);
void PutText(ColorRole role, std::string_view text);
// A text of the listing or the criteria as the door shows it, or writes it into a file the BBS
// shows to callers: its control bytes, which would drive the caller's terminal, as "?". The
// stored text is not changed.
std::string Visible(std::string_view text);
// Every text of the entry so.
ListingEntry VisibleEntry(const ListingEntry& entry);
// A key mark such as "[A]" in the highlighted-text colour, then the rest of its word in the
// regular-text colour; no line end.
void PutKeyItem(std::string_view mark, std::string_view rest);

// Gives the rest of the time slice back under DESQview; nothing otherwise.
void GiveUpTimeSlice();

// --- start-up (startup.cpp) -------------------------------------------------------------------

// The whole door; yields the termination code of its normal end.
int RunDoor(int argc, char** argv);
// Reads the parameters (the program name not included) into the state; may set Call().RipOn.
void ParseCommandLine(const std::vector<std::string>& parameters, DoorState& door);
// The node text of a /N parameter, given upper-cased and whole ("/N=5" or "/N5").
std::string NodeFromParameter(std::string_view parameter);
void ShowDoorUsage();
void LoadColorScheme(DoorState& door);
// RIP and ANSI on when the current directory's EXITINFO.BBS says the caller has RIP.
void DetectRipFromExitInfo();
void DetectDesqview(DoorState& door);
// The local line about DESQview ("DesqView version 2.42 detected." or "Desqview not
// detected...").
std::string DesqviewText(bool present, std::uint8_t major, std::uint8_t minor);
void ShowBanner();

// --- the end (termination.cpp) ----------------------------------------------------------------

// The door kit's exit hook: farewell or reason, and the node's error logs.
void Trapexit();
void ShowFarewell(int code);
// A file of the data directory that was not read (another user's link, not a regular file, a
// command file others could change), in the node's .ERR log and the debug log. A log that cannot
// be written leaves it out: a refused help page must not end the call.
void LogRefusedFile(std::string_view line);
std::string TerminationReasonText(int code);
std::string ErrorCodeText(int code);
std::string HexWord(std::uint16_t value);
// A change of the listing refused because the listing is damaged: the caller is told `what`
// ("Your entry could not be saved") and why, and the node's ".LOG" and the local screen get the
// file's path and size. The caller stays on line.
void ShowListingDamaged(std::string_view what);

// --- the browser (browser.cpp) ----------------------------------------------------------------

void RunBrowser();
// Shows pages of the SearchResultFile from PageTop until a command leaves the page loop; the
// command key, entry number, letters and PageTop of `door` change.
void PageThrough(const std::string& searchResultPath, DoorState& door);
void ShowCommandPrompt(bool searchOff, long pageTop, std::string_view countText);
// Kind 1 the browser, 2 add, 3 edit, 4 detailed view, 5 download, 6 search; others only clear.
void ShowScreenTitle(int kind);
void ShowAbortHint();
void ShowEntryLine(const ListingEntry& entry);
// The caller is the sysop by name, and has at least the sysop's security level when the kit
// has one (DOORKIT_SYSOP_LEVEL): hosts do not keep real names unique. Without a sysop name
// (DOOR32.SYS names none) nobody is, not even a caller whose name is empty.
bool CallerIsSysop(const doorkit::CallData& call);
// The nuke right: the security level reaches the minimum (both as signed numbers), or the
// caller is the sysop; without a minimum, only the sysop.
bool CallerMayNuke(const doorkit::CallData& call, std::optional<std::int16_t> minNukeLevel);
// The page to show of a search result of `count` entries: `pageTop` itself, or for a position
// past the end (after a nuke) the last page, the one that holds the last entry.
long PageTopWithin(long pageTop, long count);

// --- view and nuke (view_nuke.cpp) ------------------------------------------------------------

// The number prompt for I, E or N; on an abort it yields 0, sets `commandKey` to 'R' and adds
// R to the letters.
int AskEntryNumber(char& commandKey, CommandLetterSet& commandLetters);
// Field 1 to 9 alone, or 10 for all of them.
void ShowEntryFields(const ListingEntry& entry, int selector);
void ViewEntry(const std::string& listingPath, int entryNumber);
// Removes entry `entryNumber` and numbers the ones behind it one lower. With `expected`, the
// entry is removed only while it is still that entry. True when it was removed.
bool RemoveEntry(const std::string& listingPath, int entryNumber,
                 const ListingEntry* expected = nullptr);
// The door's test for "the same entry": equal name keys and the same poster.
bool SameEntry(const ListingEntry& a, const ListingEntry& b);
// Entry `entryNumber` of the listing as it is now, while it is still the entry the caller chose
// (ChosenEntry, when that names this number); otherwise ShowEntryMoved and nullopt.
std::optional<ListingEntry> ReadChosenEntry(const std::string& listingPath, int entryNumber);
// The entry the caller chose (ChosenEntry, when that names this number) wherever it stands in
// the listing now, found by its name key and poster; nullopt once it has been removed. Without
// a chosen entry, entry `entryNumber` as it is now.
std::optional<ListingEntry> FindChosenEntry(const std::string& listingPath, int entryNumber);
// Tells the caller that the chosen entry changed on another node and nothing was done.
void ShowEntryMoved(int entryNumber);
// The data directory of the listing at `listingPath`, whose lock guards it.
std::string ListingDirectory(const std::string& listingPath);

// --- add and edit (editor.cpp) ----------------------------------------------------------------

void AddEntry(const std::string& listingPath);
void EditEntry(const std::string& listingPath, int entryNumber);
// Field 1 to 9 alone, or 10 for all nine in order.
void PromptEntryFields(ListingEntry& entry, int selector);
// False when the caller may not edit the entry; true once the edit screen ended with E.
bool EditEntryFields(ListingEntry& entry);
// 'S' or 'Q' (or their small forms) as typed.
char AskSaveOrQuit();
// How one try to save ended, as the caller was told. Busy: another program held the listing's
// lock past its wait; nothing changed and the entry may be saved again.
enum class SaveOutcome { Saved, Refused, Busy };
// Puts the entry at its place in name-key order.
SaveOutcome InsertEntry(const std::string& listingPath, const ListingEntry& entry);
// An edit's save: entry `entryNumber`, while it is still `shown`, is taken out and `edited` put
// at its place by name, in one rewrite.
SaveOutcome ReplaceEntry(const std::string& listingPath, int entryNumber, const ListingEntry& shown,
                         const ListingEntry& edited);
void DrawFieldBox(int width);

// One change of the listing in one rewrite under its lock, without a word to the caller:
// entry `RemoveNumber` taken out (0: none), while it is still `Shown` when that is given; then
// `Added` put at its place by name key, the entries behind it numbered one higher.
struct ListingChange {
    int RemoveNumber = 0;
    const ListingEntry* Shown = nullptr;
    const ListingEntry* Added = nullptr;
};
enum class ChangeOutcome {
    Done,
    Duplicate,   // Added's name key is another entry's; nothing changed
    Moved,       // entry RemoveNumber is gone or another one now; nothing changed
    Full,        // the listing already holds kMaxEntries entries; nothing changed
    LockTimeout, // nothing changed
    Damaged,     // the listing is not whole records; nothing changed
};
ChangeOutcome ChangeListing(const std::string& dataDirectory, const ListingChange& change);

// --- search (search.cpp) ----------------------------------------------------------------------

void SearchMode(const std::string& listingPath, SearchCriteria& criteria, bool& searchOff);
void ShowSearchScreen(const SearchCriteria& criteria);
void ShowSearchField(const SearchCriteria& criteria, int field);
void ShowSearchMenu();

// --- help and RIP screens (help.cpp) ----------------------------------------------------------

// 1 the main menu, 3 the search menu; RIP callers only.
void ShowRipMenu(int kind);
void ShowHelp(int page);

// --- download (download.cpp) ------------------------------------------------------------------

void DownloadListing(const SearchCriteria& criteria, bool searchOff);
// Writes `baseName` (empty: ListingBaseName) + ".LST" (complete) or ".SCH" (the entries that
// meet the criteria).
void WriteListingText(const SearchCriteria& criteria, bool complete,
                      std::string_view baseName = {});
