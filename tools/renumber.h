// The renumbering that RENUMBER runs alone and IMPORT runs after its merge: the keep rule, the
// copy and the screens, shared so that an import renumbers under the same lock as its merge.
#pragma once

#include <string>
#include <string_view>

#include "listing/listing.h"
#include "listing/records.h"
#include "platform/files.h"

// The running state of a renumbering: how many entries are kept and the key of the last one.
struct RenumberState {
    int count = 0;
    std::string lastKey; // empty at first, so that it equals no name key
    std::string key;     // the key being tested, its storage reused from entry to entry
};

// Whether an entry of this name stays (KeepRenumbered); a kept entry's number is `count`.
bool KeepRenumberedName(RenumberState& state, std::string_view name);
// The same for a name whose key (NameKey) is already made.
bool KeepRenumberedKey(RenumberState& state, std::string_view name, std::string_view key);
// Whether the entry stays: its name neither empty, nor beginning with a blank, nor the same name
// key as the entry kept before it. A kept entry gets the next number.
bool KeepRenumbered(RenumberState& state, ListingEntry& entry);
// Copies the entries that stay from `from` to `to`, numbered from 1; the number kept.
int RenumberEntries(dos::RecordFile& from, dos::RecordFile& to);

// The header and the title, then the window of rows 9 to 24.
void ShowRenumberTitle();
void ShowRenumberStart();
void ShowNothingToRenumber(const std::string& dataDirectory);
void ShowRenumberDone();
// Another program held the listing's lock too long.
void ShowListingLocked();
// The listing is not whole records: its path and size, and that nothing changed.
void ShowListingDamaged(const std::string& dataDirectory);
// The listing would pass kMaxEntries; `what` ("renumbering", "import") was refused.
void ShowTooManyEntries(std::string_view what);
// The message of a replacement that did not happen for the lock or a damaged listing, and the
// exit status it gives (kToolDone for any other outcome, which says nothing).
int ReportReplaceRefusal(ReplaceOutcome outcome, const std::string& dataDirectory);
