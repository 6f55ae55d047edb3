// The merge of imported entries into the listing and the renumbering after it, as one
// replacement of the listing under its lock: another node's change made meanwhile is read, not
// overwritten. On equal name keys the imported entry goes first, so renumbering keeps it.
#include "listing/listing.h"
#include "platform/console.h"
#include "tools/import.h"
#include "tools/renumber.h"

namespace {

// The current record of a listing-format file or of entries in memory, for the merge.
struct MergeCursor {
    dos::RecordFile* file = nullptr;
    const std::vector<ListingEntry>* entries = nullptr;
    std::size_t next = 0;
    std::optional<ListingEntry> current;

    void Advance() {
        current.reset();
        if (file != nullptr && !file->Eof()) current = ReadEntry(*file);
        if (entries != nullptr && next < entries->size()) current = (*entries)[next++];
    }
    void Rewind() {
        if (file != nullptr) file->Seek(0);
        next = 0;
        Advance();
    }
};

// Hands every merged entry, in merge order, to `emit`.
template <typename Emit>
void MergeEntries(MergeCursor& listing, MergeCursor& source, Emit emit) {
    listing.Rewind();
    source.Rewind();
    while (listing.current || source.current) {
        bool listingFirst =
            listing.current &&
            (!source.current || NameKey(listing.current->name) < NameKey(source.current->name));
        MergeCursor& from = listingFirst ? listing : source;
        emit(*from.current);
        from.Advance();
    }
}

// How many entries the listing would hold after the merge and the renumbering.
int CountAfterRenumbering(MergeCursor& listing, MergeCursor& source) {
    RenumberState state;
    MergeEntries(listing, source, [&](ListingEntry entry) { KeepRenumbered(state, entry); });
    return state.count;
}

// The merge and the renumbering, with the lock held: writes the new listing to `temp` and says
// whether it is to take the listing's place.
bool MergeUnderLock(const std::string& dataDirectory, const MergeSource& source,
                    std::optional<dos::RecordFile>& listing, dos::RecordFile& temp,
                    bool& renumbered) {
    const std::string mergedPath = dos::JoinPath(dataDirectory, "temporv3.DAT");
    // A missing listing is merged as an empty one; committing then creates it.
    bool listingMissing = !listing;
    if (listingMissing) {
        console::WriteLine("! Warning! The file >" + dataDirectory +
                           "QUILLARD.BBS< was not found!!");
        console::WriteLine("* Creating empty QUILLARD.BBS file to merge with Temporary File");
    }
    std::optional<dos::RecordFile> sourceFile;
    if (!source.entries) sourceFile = dos::RecordFile::TryOpenRead(source.path, kListingEntrySize);
    dos::RecordFile merged = dos::RecordFile::Create(mergedPath, kListingEntrySize);
    if (!source.entries && !sourceFile) {
        console::WriteLine("ABORTING! The SOURCE File to IMPORT: [" + source.path +
                           "] was not found!");
        merged.Close();
        return listingMissing;
    }

    MergeCursor fromListing, fromSource;
    if (listing) fromListing.file = &*listing;
    if (sourceFile) fromSource.file = &*sourceFile;
    if (source.entries) fromSource.entries = &*source.entries;
    // Counted before anything is written: entry numbers are 16-bit.
    if (CountAfterRenumbering(fromListing, fromSource) > kMaxEntries) {
        console::WriteLine("!! The listing would pass " + std::to_string(kMaxEntries) +
                           " entries: import refused, nothing changed !!");
        merged.Close();
        dos::DeleteIfExists(mergedPath);
        return false;
    }
    MergeEntries(fromListing, fromSource, [&](const ListingEntry& entry) {
        WriteEntry(merged, entry);
        console::WriteLine(entry.name + " saved to file!");
    });
    merged.Close();
    if (sourceFile) sourceFile->Close();

    ShowRenumberTitle();
    dos::RecordFile mergedListing = dos::RecordFile::OpenRead(mergedPath, kListingEntrySize);
    if (mergedListing.Eof()) {
        // Nothing on either side: the listing stays (or becomes) an empty one.
        ShowNothingToRenumber(dataDirectory);
    } else {
        ShowRenumberStart();
        RenumberEntries(mergedListing, temp);
        renumbered = true;
    }
    mergedListing.Close();
    dos::DeleteFile(mergedPath);
    return true;
}

} // namespace

void MergeIntoListing(const std::string& dataDirectory, const MergeSource& source) {
    bool renumbered = false;
    // What the screen holds shows while the lock is waited for.
    console::Flush();
    ReplaceOutcome outcome =
        ReplaceListing(dataDirectory, "temporv.dat", [&](auto& listing, dos::RecordFile& temp) {
            return MergeUnderLock(dataDirectory, source, listing, temp, renumbered);
        });
    if (outcome == ReplaceOutcome::Replaced && renumbered) ShowRenumberDone();
    if (outcome == ReplaceOutcome::LockTimeout) ShowListingLocked();
}
