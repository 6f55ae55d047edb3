// RENUMBER: numbers the listing from 1 and drops entries with a blank or empty name or the name
// of the entry kept before them. An empty listing is left alone with a message, not a failed read.
#include "tools/renumber.h"

#include "listing/listing.h"
#include "platform/console.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

bool KeepRenumberedName(RenumberState& state, std::string_view name) {
    NameKeyInto(name, state.key);
    return KeepRenumberedKey(state, name, state.key);
}

bool KeepRenumberedKey(RenumberState& state, std::string_view name, std::string_view key) {
    // An empty name has no first character to test; it goes the way of a blank one.
    if (name.empty() || name.front() == ' ') return false;
    if (key == state.lastKey) return false;
    ++state.count;
    state.lastKey.assign(key);
    return true;
}

bool KeepRenumbered(RenumberState& state, ListingEntry& entry) {
    if (!KeepRenumberedName(state, entry.name)) return false;
    entry.number = static_cast<std::int16_t>(state.count);
    return true;
}

int RenumberEntries(dos::RecordFile& from, dos::RecordFile& to) {
    RenumberState state;
    // Stored records, only the name looked at: the whole listing streams through here.
    ListingRecord record;
    while (!from.Eof()) {
        from.Read(record.data());
        if (!KeepRenumberedName(state, RecordName(record))) continue;
        // Numbered on, the entry after 32767 would be -32768: the copy stops there.
        if (state.count > kMaxEntries) break;
        SetRecordNumber(record, static_cast<std::int16_t>(state.count));
        to.Write(record.data());
    }
    return state.count;
}

void ShowRenumberTitle() {
    ShowToolHeader();
    ShowCommandTitle("RENUMBER BBS ENTRIES");
}

void ShowRenumberStart() {
    console::Window(1, 9, 80, 24);
    console::WriteLine(">>> Renumbering your BBS Entries and Removing Duplicates....");
    console::WriteLine();
}

void ShowNothingToRenumber(const std::string& dataDirectory) {
    console::Window(1, 9, 80, 24);
    console::WriteLine("!! The File: " + dataDirectory +
                       "QUILLARD.BBS is empty, nothing to renumber !!");
}

void ShowRenumberDone() {
    console::WriteLine(">>>> DONE! <<<<");
}

void ShowListingLocked() {
    ShowFailure("!! QUILLARD.BBS is locked by another program; nothing changed, try again !!");
}

void ShowListingDamaged(const std::string& dataDirectory) {
    ShowFailure("!! " + ListingDamageText(dataDirectory) +
                "; nothing changed. QUILLKIT CHECK shows the damage, CHECK /R repairs it !!");
}

void ShowTooManyEntries(std::string_view what) {
    ShowFailure("!! The listing would pass " + std::to_string(kMaxEntries) +
                " entries: " + std::string(what) + " refused, nothing changed !!");
}

int ReportReplaceRefusal(ReplaceOutcome outcome, const std::string& dataDirectory) {
    if (outcome == ReplaceOutcome::LockTimeout) {
        ShowListingLocked();
        return kToolRefused;
    }
    if (outcome == ReplaceOutcome::Damaged) {
        ShowListingDamaged(dataDirectory);
        return kToolRefused;
    }
    return kToolDone;
}

namespace {

void ShowListingNotFound(const std::string& dataDirectory) {
    ShowFailure("!! The File: " + dataDirectory + "QUILLARD.BBS was not found !!");
}

} // namespace

int RenumberListing(const std::string& dataDirectory) {
    ShowRenumberTitle();
    // Looked at before the lock as well, so that a directory without a listing (or one that
    // does not exist) gets the message instead of a failure to create the lock file.
    if (auto listing = dos::RecordFile::TryOpenRead(dos::JoinPath(dataDirectory, kListingFileName),
                                                    kListingEntrySize)) {
        listing->Close();
    } else {
        ShowListingNotFound(dataDirectory);
        return kToolFileNotFound;
    }
    // What the screen holds shows while the lock is waited for.
    console::Flush();
    int status = kToolDone;
    ReplaceOutcome outcome =
        ReplaceListing(dataDirectory, kRewriteTempName, [&](auto& listing, dos::RecordFile& temp) {
            if (!listing) {
                ShowListingNotFound(dataDirectory);
                status = kToolFileNotFound;
                return false;
            }
            if (listing->Eof()) {
                ShowNothingToRenumber(dataDirectory);
                return false;
            }
            ShowRenumberStart();
            if (RenumberEntries(*listing, temp) > kMaxEntries) {
                ShowTooManyEntries("renumbering");
                status = kToolRefused;
                return false;
            }
            return true;
        });
    if (outcome == ReplaceOutcome::Replaced) ShowRenumberDone();
    if (const int refused = ReportReplaceRefusal(outcome, dataDirectory)) status = refused;
    return status;
}

namespace {

int RunRenumber(const ToolRun& run) {
    return RenumberListing(run.DataDirectory);
}

} // namespace

extern const ToolCommand kRenumberCommand{"RENUMBER", 5, ToolNeeds::Listing, RunRenumber};
