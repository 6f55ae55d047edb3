// The merge of imported entries into the listing and the renumbering after it, as one
// replacement of the listing under its lock: another node's change made meanwhile is read, not
// overwritten. On equal name keys the imported entry goes first, so renumbering keeps it.
#include <cstdint>

#include "listing/listing.h"
#include "platform/console.h"
#include "tools/import.h"
#include "tools/renumber.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

// The current entry of a listing-format file, of entries in memory or of stored records in
// memory, for the merge, with its name key. Files are read as stored records and copied as they
// are, entries in memory pointed at: the merge runs over both sides twice, so nothing is decoded,
// copied or allocated per entry.
struct MergeCursor {
    dos::RecordFile* file = nullptr;
    const std::vector<ListingEntry>* entries = nullptr;
    const std::vector<ListingRecord>* records = nullptr;
    std::size_t next = 0;
    // One of the two is the current entry; both null at the end.
    const ListingRecord* record = nullptr;
    const ListingEntry* entry = nullptr;
    ListingRecord read;
    std::string key;

    bool HasCurrent() const { return record != nullptr || entry != nullptr; }
    std::string_view Name() const {
        return record != nullptr ? RecordName(*record) : std::string_view(entry->name);
    }
    // Writes the current entry with the entry number `number`.
    void WriteRenumbered(dos::RecordFile& to, int number) const {
        ListingRecord out = record != nullptr ? *record : EncodeEntry(*entry);
        SetRecordNumber(out, static_cast<std::int16_t>(number));
        to.Write(out.data());
    }
    void Advance() {
        record = nullptr;
        entry = nullptr;
        if (file != nullptr && !file->Eof()) {
            file->Read(read.data());
            record = &read;
        }
        if (entries != nullptr && next < entries->size()) entry = &(*entries)[next++];
        if (records != nullptr && next < records->size()) record = &(*records)[next++];
        if (HasCurrent()) NameKeyInto(Name(), key);
    }
    void Rewind() {
        if (file != nullptr) file->Seek(0);
        next = 0;
        Advance();
    }
};

// Hands every merged entry, in merge order, to `emit` as the cursor that holds it, while `emit`
// says to go on.
template <typename Emit>
void MergeEntries(MergeCursor& listing, MergeCursor& source, Emit emit) {
    listing.Rewind();
    source.Rewind();
    while (listing.HasCurrent() || source.HasCurrent()) {
        bool listingFirst =
            listing.HasCurrent() && (!source.HasCurrent() || listing.key < source.key);
        MergeCursor& from = listingFirst ? listing : source;
        if (!emit(from)) return;
        from.Advance();
    }
}

// The names of the merged entries in merge order, kept for their screen lines: one after the
// other in one string, with their lengths (a stored name has at most 30 characters; none is
// kept longer than 255).
struct MergedNames {
    std::string names;
    std::vector<std::uint8_t> lengths;

    void Add(std::string_view name) {
        name = name.substr(0, UINT8_MAX);
        names += name;
        lengths.push_back(static_cast<std::uint8_t>(name.size()));
    }
    void Show() const {
        std::string shown;
        std::size_t at = 0;
        for (std::uint8_t length : lengths) {
            shown.assign(names, at, length);
            shown += " saved to file!";
            console::WriteLine(shown);
            at += length;
        }
    }
};

// A run's temporary file removed whatever ends the run: a refusal, a failed write on a full
// disk (where a file left behind kept the disk full for every later call) or Ctrl-C.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { dos::DeleteIfExists(path); }
};

// What the merge has told the sysop, for the line that follows when the listing is not replaced.
struct MergeShown {
    bool renumbered = false; // the renumbering's screen, to be closed by ">>>> DONE! <<<<"
    bool savedLines = false; // the " saved to file!" lines
};

// The merge and the renumbering, with the lock held: writes the new listing to `temp` and says
// whether it is to take the listing's place; `status` gets a failure's exit status.
bool MergeUnderLock(const std::string& dataDirectory, const MergeSource& source,
                    std::optional<dos::RecordFile>& listing, dos::RecordFile& temp,
                    MergeShown& shown, int& status) {
    const RemovedAtEnd merged{dos::JoinPath(dataDirectory, kMergeTempName)};
    const std::string& mergedPath = merged.path;
    // A missing listing is merged as an empty one; committing then creates it.
    bool listingMissing = !listing;
    if (listingMissing) {
        console::WriteLine("! Warning! The file >" + dataDirectory +
                           "QUILLARD.BBS< was not found!!");
        console::WriteLine("* Creating empty QUILLARD.BBS file to merge with Temporary File");
    }
    const bool inMemory = source.entries || source.records;
    std::optional<dos::RecordFile> sourceFile;
    if (!inMemory) sourceFile = dos::RecordFile::TryOpenRead(source.path, kListingEntrySize);
    dos::RecordFile mergedFile = dos::RecordFile::Create(mergedPath, kListingEntrySize);
    if (!inMemory && !sourceFile) {
        ShowFailure("ABORTING! The SOURCE File to IMPORT: [" + source.path + "] was not found!");
        mergedFile.Close();
        status = kToolFileNotFound;
        return listingMissing;
    }

    MergeCursor fromListing, fromSource;
    if (listing) fromListing.file = &*listing;
    // A source listing is sorted as converted entries are: merged as it stood, one out of
    // name-key order (damaged, or made by another program) left the listing out of order with
    // keys repeated. In a source that is in order the sort moves nothing.
    std::vector<ListingRecord> sourceRecords;
    if (sourceFile) {
        while (!sourceFile->Eof()) sourceFile->Read(sourceRecords.emplace_back().data());
        sourceFile->Close();
        SortByName(sourceRecords);
        fromSource.records = &sourceRecords;
    }
    if (source.entries) fromSource.entries = &*source.entries;
    if (source.records) fromSource.records = &*source.records;
    // One pass merges, renumbers and writes the new listing; its screen lines follow once it is
    // written, so that an import past 32767 entries (entry numbers are 16-bit) is refused, the
    // new listing dropped, before any of them shows. A second pass only to count would read the
    // listing once more.
    RenumberState state;
    MergedNames names;
    bool refused = false;
    const std::size_t sourceCount = fromSource.records   ? fromSource.records->size()
                                    : fromSource.entries ? fromSource.entries->size()
                                                         : 0;
    const std::size_t mergedAtMost = sourceCount + (listing ? listing->Count() : 0);
    // Room for every name up front: the pages not written take no memory.
    names.names.reserve(mergedAtMost * kNameWidth);
    names.lengths.reserve(mergedAtMost);
    MergeEntries(fromListing, fromSource, [&](const MergeCursor& from) {
        names.Add(from.Name());
        if (KeepRenumberedKey(state, from.Name(), from.key)) {
            if (state.count > kMaxEntries) {
                refused = true;
                return false;
            }
            from.WriteRenumbered(temp, state.count);
        }
        return true;
    });
    mergedFile.Close();
    if (refused) {
        ShowTooManyEntries("import");
        status = kToolRefused;
        return false;
    }
    // The merged entries went through the renumbering on their way to the new listing: written
    // to the merge file and read back from it, they would cost two more passes over a file as
    // large as the listing.
    dos::DeleteFile(mergedPath);
    if (!source.quiet) {
        names.Show();
        shown.savedLines = !names.lengths.empty();
    }
    const std::size_t mergedCount = names.lengths.size();

    ShowRenumberTitle();
    if (mergedCount == 0) {
        // Nothing on either side: the listing stays (or becomes) an empty one.
        ShowNothingToRenumber(dataDirectory);
    } else {
        ShowRenumberStart();
        shown.renumbered = true;
    }
    return true;
}

} // namespace

int MergeIntoListing(const std::string& dataDirectory, const MergeSource& source) {
    MergeShown shown;
    int status = kToolDone;
    // What the screen holds shows while the lock is waited for.
    console::Flush();
    ReplaceOutcome outcome = ReplaceOutcome::Unchanged;
    try {
        outcome = ReplaceListing(
            dataDirectory, kRewriteTempName, [&](auto& listing, dos::RecordFile& temp) {
                return MergeUnderLock(dataDirectory, source, listing, temp, shown, status);
            });
    } catch (const dos::RunTimeError&) {
        // The " saved to file!" lines went out before the commit that failed: the last word
        // on the screen must not leave them standing.
        if (shown.savedLines) {
            console::EndLine();
            ShowFailure("!! The import was not saved: QUILLARD.BBS is as it was !!");
        }
        throw;
    }
    if (outcome == ReplaceOutcome::Replaced && shown.renumbered) ShowRenumberDone();
    if (const int refused = ReportReplaceRefusal(outcome, dataDirectory)) status = refused;
    return status;
}
