// The listing and its shared operations: file names, counting, positioned opening, the match
// rule, the search result, the name keys, the detailed entry block, and the replace operation
// through which every program changes the listing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "listing/data_files.h"
#include "listing/records.h"
#include "platform/files.h"

// The door's search result file of a node: "bbsearch.bbs" with the node number, so that one
// caller never sees another's search (node "001" gives "bbsrch001.bbs").
std::string SearchResultFileName(std::string_view nodeNumber);

// --- texts -----------------------------------------------------------------------------------

// The DOS text operation: a backslash appended unless the text ends in one, a-z upper-cased.
void NormalizeDirectory(std::string& text);
// The text without any blank.
std::string RemoveBlanks(std::string_view text);
// The label of search field 1 to 8 ("BBS NAME" ... "NETWORKS"); empty for any other number.
std::string_view SearchFieldLabel(int field);
// The text of search field 1 to 8 of an entry.
const std::string& SearchFieldText(const ListingEntry& entry, int field);

// The door's upper-casing: a-z and the small accented letters of code page 437.
unsigned char UpperChar(unsigned char c);
unsigned char UpperAsciiChar(unsigned char c);
std::string UpperText(std::string_view text);
// The tools' upper-casing: a-z only.
std::string UpperAsciiText(std::string_view text);

// Name keys: the name upper-cased and blank-filled or cut to 30 characters. The door's uses
// UpperText, the tools' (NameKey) a-z only.
std::string DoorNameKey(std::string_view name);
std::string NameKey(std::string_view name);
// The same written into `key`, whose storage is reused: for loops over the whole listing.
void DoorNameKeyInto(std::string_view name, std::string& key);
void NameKeyInto(std::string_view name, std::string& key);

// --- the match rule --------------------------------------------------------------------------

using UpperCaser = std::string (*)(std::string_view);

// Every active field of the entry contains its keyword; `activeCount` is the number of switches
// that are on. The door passes UpperText, the tools UpperAsciiText.
bool MatchesCriteria(const ListingEntry& entry, const SearchCriteria& criteria, int activeCount,
                     UpperCaser upper);
int ActiveSwitchCount(const SearchCriteria& criteria);
// The rule on a stored record, upper-casing character by character (UpperChar for the door,
// UpperAsciiChar for the tools): only the active fields are looked at and nothing is decoded,
// for the loops that run over the whole listing (the door does on every page cycle).
using CharUpper = unsigned char (*)(unsigned char);
bool RecordMatchesCriteria(std::span<const unsigned char, kListingEntrySize> record,
                           const SearchCriteria& criteria, int activeCount, CharUpper upper);
// All switches off, all keywords empty, `searchOff` true.
void ResetCriteria(SearchCriteria& criteria, bool& searchOff);

// --- files -----------------------------------------------------------------------------------

// 1 is the listing, 2 the search result file of the node.
enum class WhichFile { Listing = 1, SearchResult = 2 };

// Number of records of a listing-format file, as decimal text (the door's CountEntries).
std::string CountEntries(const std::string& path);
// Opens a listing-format file for reading; with n > 0 the next read returns record n (1-based).
dos::RecordFile OpenAtPosition(const std::string& path, long n);

// Reads the next entry of an open listing-format file.
ListingEntry ReadEntry(dos::RecordFile& file);
// The same into `entry`, reusing its texts' storage (DecodeEntry).
void ReadEntry(dos::RecordFile& file, ListingEntry& entry);
void WriteEntry(dos::RecordFile& file, const ListingEntry& entry);

// Rewrites the search result file from the listing with the door's match rule; the number of
// entries written. A missing or empty listing gives an empty result.
long BuildSearchResult(const std::string& listingPath, const std::string& resultPath,
                       const SearchCriteria& criteria);

// Reads the ColorScheme file: nullopt when it cannot be opened; a file shorter than 9 bytes is
// run-time error 100.
std::optional<ColorScheme> ReadColorScheme(const std::string& path);

// --- the detailed entry block ----------------------------------------------------------------

// Writes the eleven lines of one entry in the detailed listings.
void WriteDetailedEntryBlock(dos::TextWriter& out, const ListingEntry& entry);
// The same from a stored record, without decoding it.
void WriteDetailedEntryBlock(dos::TextWriter& out,
                             std::span<const unsigned char, kListingEntrySize> record);

// --- changing the listing --------------------------------------------------------------------

enum class ReplaceOutcome {
    Replaced,    // the new listing took the old one's place
    Unchanged,   // the writer declined; nothing changed
    LockTimeout, // another program held the lock too long; nothing changed
    Damaged,     // the listing is not whole records (ListingDamage says how); nothing changed
};

// The whole read-copy-replace of the listing under the data directory's lock: `write` gets the
// current listing (nullopt when there is none) and the temporary file, and returns true to put
// the temporary file in the listing's place, false to leave the listing as it was. A listing
// that is not whole records is not handed to `write`: its tail would be lost in the copy. Any
// exception leaves the listing as it was and removes the temporary file.
// Only a repair takes a damaged listing on purpose.
enum class DamagedListing { Refuse, HandOver };
ReplaceOutcome ReplaceListing(const std::string& dataDirectory, std::string_view tempName,
                              const std::function<bool(std::optional<dos::RecordFile>& listing,
                                                       dos::RecordFile& temp)>& write,
                              DamagedListing damaged = DamagedListing::Refuse);

// What is wrong with a listing that is not whole records, for the refusal's message: its path,
// its size and how that splits into whole records and a partial one.
struct ListingDamage {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t wholeRecords = 0;
    std::uint64_t partialBytes = 0;
};
// The damage of the data directory's listing; nullopt when it is whole records or not there.
std::optional<ListingDamage> FindListingDamage(const std::string& dataDirectory);
// "QUILLARD.BBS (/path/QUILLARD.BBS, 10000 bytes) is not whole 452-byte records: 22 whole
// records and 56 bytes", or "QUILLARD.BBS is damaged" when it was mended after the refusal; the
// rest of the message is the caller's.
std::string ListingDamageText(const std::string& dataDirectory);

// Holds the listing lock for work that is not a plain rewrite (creating the first, empty
// listing). nullopt on a time-out.
std::optional<dos::FileLock> LockListing(const std::string& dataDirectory);
