// The listing-format files: counting, positioned opening, entry reads and writes, the door's
// search result, and the colour file.
#include "listing/listing.h"

std::string CountEntries(const std::string& path) {
    dos::RecordFile file = dos::RecordFile::OpenRead(path, kListingEntrySize);
    // The DOS program took the count as a 16-bit integer; the listing never passes 32767.
    auto count = static_cast<std::int16_t>(file.Count());
    file.Close();
    return std::to_string(count);
}

dos::RecordFile OpenAtPosition(const std::string& path, long n) {
    dos::RecordFile file = dos::RecordFile::OpenRead(path, kListingEntrySize);
    if (n > 0) file.Seek(static_cast<std::uint64_t>(n - 1));
    return file;
}

ListingEntry ReadEntry(dos::RecordFile& file) {
    ListingRecord record;
    file.Read(record.data());
    return DecodeEntry(record);
}

void ReadEntry(dos::RecordFile& file, ListingEntry& entry) {
    ListingRecord record;
    file.Read(record.data());
    DecodeEntry(record, entry);
}

void WriteEntry(dos::RecordFile& file, const ListingEntry& entry) {
    ListingRecord record = EncodeEntry(entry);
    file.Write(record.data());
}

long BuildSearchResult(const std::string& listingPath, const std::string& resultPath,
                       const SearchCriteria& criteria) {
    dos::RecordFile result = dos::RecordFile::Create(resultPath, kListingEntrySize);
    long written = 0;
    // Readers take no lock: the listing is only ever replaced whole, by rename.
    if (auto listing = dos::RecordFile::TryOpenRead(listingPath, kListingEntrySize)) {
        int active = ActiveSwitchCount(criteria);
        if (active == 0) {
            // Every entry is kept: the listing's records as they are, copied by the kernel. The
            // door does this on every page cycle while no search is set.
            written = static_cast<long>(listing->CopyRestTo(result));
        }
        ListingRecord record;
        while (active > 0 && !listing->Eof()) {
            listing->Read(record.data());
            if (RecordMatchesCriteria(record, criteria, active, UpperChar)) {
                result.Write(record.data());
                ++written;
            }
        }
        listing->Close();
    }
    result.Close();
    return written;
}

std::optional<ColorScheme> ReadColorScheme(const std::string& path) {
    auto file = dos::RecordFile::TryOpenRead(path, kColorSchemeSize);
    if (!file) return std::nullopt;
    ColorScheme scheme;
    file->Read(scheme.bytes.data());
    file->Close();
    return scheme;
}
