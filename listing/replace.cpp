// The one way any program changes the listing: under the data directory's lock, a complete new
// listing is written to a temporary file, flushed to disk and renamed over the old one, so other
// nodes and a crash only ever see a whole listing, old or new.
#include "listing/listing.h"

std::optional<dos::FileLock> LockListing(const std::string& dataDirectory) {
    return dos::FileLock::Acquire(dos::JoinPath(dataDirectory, kListingLockName), dos::LockWait());
}

ReplaceOutcome ReplaceListing(const std::string& dataDirectory, std::string_view tempName,
                              const std::function<bool(std::optional<dos::RecordFile>& listing,
                                                       dos::RecordFile& temp)>& write,
                              DamagedListing damaged) {
    std::optional<dos::FileLock> lock = LockListing(dataDirectory);
    if (!lock) return ReplaceOutcome::LockTimeout;

    std::string listingPath = dos::JoinPath(dataDirectory, kListingFileName);
    std::string tempPath = dos::JoinPath(dataDirectory, tempName);
    // Opened under the lock: what the writer reads is what it replaces.
    std::optional<dos::RecordFile> listing =
        dos::RecordFile::TryOpenRead(listingPath, kListingEntrySize);
    // A text file saved in its place, or a listing cut short: rewritten, its partial record
    // would be dropped without a word. CHECK /R repairs it on purpose.
    if (listing && damaged == DamagedListing::Refuse && FindListingDamage(dataDirectory)) {
        return ReplaceOutcome::Damaged;
    }
    dos::RecordFile temp = dos::RecordFile::Create(tempPath, kListingEntrySize);
    bool commit = false;
    try {
        commit = write(listing, temp);
        if (listing) listing->Close();
        if (commit) {
            dos::CommitReplacement(temp, listingPath);
        } else {
            temp.Close();
            dos::DeleteIfExists(tempPath);
        }
    } catch (...) {
        // Nothing half-done may stay behind: the old listing stands, the temporary goes.
        try {
            temp.Close();
        } catch (...) {
        }
        dos::DeleteIfExists(tempPath);
        throw;
    }
    return commit ? ReplaceOutcome::Replaced : ReplaceOutcome::Unchanged;
}

std::optional<ListingDamage> FindListingDamage(const std::string& dataDirectory) {
    ListingDamage damage;
    damage.path = dos::ResolveName(dos::JoinPath(dataDirectory, kListingFileName));
    const std::optional<std::uint64_t> size = dos::FileSize(damage.path);
    if (!size || *size % kListingEntrySize == 0) return std::nullopt;
    damage.size = *size;
    damage.wholeRecords = *size / kListingEntrySize;
    damage.partialBytes = *size % kListingEntrySize;
    return damage;
}

std::string ListingDamageText(const std::string& dataDirectory) {
    // Read again for the message, after the lock: another program may have mended it meanwhile.
    const std::optional<ListingDamage> found = FindListingDamage(dataDirectory);
    if (!found) return std::string(kListingFileName) + " is damaged";
    const ListingDamage& damage = *found;
    return std::string(kListingFileName) + " (" + damage.path + ", " + std::to_string(damage.size) +
           " bytes) is not whole " + std::to_string(kListingEntrySize) +
           "-byte records: " + std::to_string(damage.wholeRecords) + " whole records and " +
           std::to_string(damage.partialBytes) + " bytes";
}
