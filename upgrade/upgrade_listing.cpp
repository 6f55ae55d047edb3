// The conversion of old listings and the converters' dialogue, shared by UPGRADE2 and UPGRADE1.
#include "upgrade/upgrade_listing.h"

#include <optional>
#include <vector>

#include "listing/listing.h"
#include "platform/console.h"
#include "platform/files.h"

ListingEntry DecodeOldEntry(const unsigned char* record, const OldListingFormat& format) {
    ListingEntry entry;
    std::size_t at = 0;
    auto take = [&](std::string& field, std::size_t capacity) {
        field = DecodeText(record + at, capacity);
        at += capacity + 1;
    };
    take(entry.name, kNameWidth);
    take(entry.sysop, kSysopWidth);
    take(entry.location, kLocationWidth);
    take(entry.phone, format.phoneCapacity);
    take(entry.software, kSoftwareWidth);
    take(entry.baudRates, kBaudWidth);
    take(entry.hours, kHoursWidth);
    take(entry.networks, kNetworksWidth);
    for (std::string& comment : entry.comments) take(comment, kCommentWidth);
    take(entry.poster, kPosterWidth);
    return entry;
}

bool IsCurrentListing(const std::string& path) {
    // An old file would need the numbers 1, 2, 3 ... at every 452nd byte to pass for one.
    std::optional<std::uint64_t> size = dos::FileSize(path);
    if (!size || *size == 0 || *size % kListingEntrySize != 0) return false;
    dos::RecordFile file = dos::RecordFile::OpenRead(path, kListingEntrySize);
    ListingRecord record;
    bool numbered = true;
    for (std::uint64_t number = 1; numbered && !file.Eof(); ++number) {
        file.Read(record.data());
        // Compared as the 16-bit numbers that are stored: a converter before the limit numbered
        // on past 32767 into -32768, and its listing must not be converted a second time.
        numbered = RecordNumber(record) == static_cast<std::int16_t>(number);
    }
    file.Close();
    return numbered;
}

namespace {

// The conversion proper, with the lock held and quillard.old made.
void ConvertRecords(dos::RecordFile& old, dos::RecordFile& fresh, const OldListingFormat& format,
                    UpgradeDamage& damage) {
    const auto capacities = EntryTextCapacities(format.phoneCapacity);
    std::vector<unsigned char> record(format.recordSize);
    std::int16_t count = 0;
    while (!old.Eof()) {
        old.Read(record.data());
        if (!OverlongTexts(record.data(), 0, capacities).empty()) ++damage.damagedRecords;
        ListingEntry entry = DecodeOldEntry(record.data(), format);
        entry.number = ++count;
        WriteEntry(fresh, entry);
    }
}

} // namespace

UpgradeResult UpgradeListing(const std::string& directory, const OldListingFormat& format,
                             UpgradeDamage* damageOut) {
    const std::string listingPath = dos::JoinPath(directory, kListingFileName);
    const std::string keptPath = dos::JoinPath(directory, kUpgradeKeptName);
    const std::string tempPath = dos::JoinPath(directory, kUpgradeTempName);
    // A missing listing (or directory) stops here, before the lock file is made.
    dos::RecordFile::OpenRead(listingPath, format.recordSize).Close();
    // A door's save waits for the whole conversion, and the conversion for a save under way.
    std::optional<dos::FileLock> lock = LockListing(directory);
    if (!lock) return UpgradeResult::Locked;
    // The new listing takes the old one's name exactly, in whatever case the sysop had it.
    const std::string oldPath = dos::ResolveName(listingPath);
    dos::RecordFile old = dos::RecordFile::OpenRead(oldPath, format.recordSize);
    // The DOS program stopped on its first read here and left an empty "quillard.tmp" behind.
    if (old.Eof()) return UpgradeResult::EmptyOldListing;
    // Converted again, a current listing's records would be read at the wrong places and the
    // sysop left with blank entries.
    if (IsCurrentListing(oldPath)) return UpgradeResult::AlreadyCurrent;
    UpgradeDamage damage;
    damage.records = old.Count();
    damage.partialBytes = dos::FileSize(oldPath).value_or(0) % format.recordSize;
    if (damageOut) *damageOut = damage;
    // Entry numbers are 16-bit: numbered on, the entries past the limit would go negative.
    if (damage.records > static_cast<std::uint64_t>(kMaxEntries)) {
        return UpgradeResult::TooManyEntries;
    }
    // Kept first, so that no moment of the conversion is without the old listing on disk.
    dos::KeepUnderSecondName(oldPath, keptPath);
    try {
        dos::RecordFile fresh = dos::RecordFile::Create(tempPath, kListingEntrySize);
        try {
            ConvertRecords(old, fresh, format, damage);
            old.Close();
            fresh.TakeModeOf(oldPath);
            dos::CommitReplacement(fresh, oldPath);
        } catch (...) {
            try {
                fresh.Close();
            } catch (...) {
            }
            dos::DeleteIfExists(tempPath);
            throw;
        }
    } catch (...) {
        // The listing was not replaced: the second name made above goes with the failure.
        dos::DeleteIfExists(keptPath);
        throw;
    }
    if (damageOut) *damageOut = damage;
    return UpgradeResult::Converted;
}

namespace {

std::string WhyNotConverted(UpgradeResult result, const std::string& directory,
                            const UpgradeDamage& damage) {
    switch (result) {
    case UpgradeResult::EmptyOldListing:
        return "Your old QUILLARD.BBS holds no entries: there is nothing to convert.";
    case UpgradeResult::AlreadyCurrent:
        return "QUILLARD.BBS is already a 3.3 listing: 452-byte records numbered 1 to " +
               std::to_string(
                   dos::FileSize(dos::JoinPath(directory, kListingFileName)).value_or(0) /
                   kListingEntrySize) +
               ".";
    case UpgradeResult::TooManyEntries:
        return "Your old QUILLARD.BBS holds " + std::to_string(damage.records) +
               " entries; a 3.3 listing holds at most " + std::to_string(kMaxEntries) + ".";
    case UpgradeResult::Locked:
        return "QUILLARD.BBS is locked by another program (a door saving an entry); try again.";
    case UpgradeResult::Converted: break;
    }
    return {};
}

} // namespace

int RunUpgrade(const UpgradeTexts& texts, const OldListingFormat& format) {
    console::Init();
    console::ClearScreen();
    console::WriteLine(texts.title);
    console::WriteLine();
    console::Write(texts.question);
    std::optional<unsigned char> key = console::ReadKey();
    console::WriteLine();
    if (!key || (*key != 'Y' && *key != 'y')) {
        console::WriteLine("QUILLARD.BBS not changed!!");
        return 0;
    }
    console::WriteLine();
    console::Write("Enter location of QUILLARD.BBS: ");
    std::optional<std::string> typed = console::ReadLine(255);
    if (!typed) {
        console::WriteLine();
        console::WriteLine("QUILLARD.BBS not changed!!");
        return 0;
    }
    std::string directory = *typed;
    // The DOS program appended a backslash; here the platform's separator, and "" is the root.
    if (directory.empty() || (directory.back() != '/' && directory.back() != '\\')) {
        directory += '/';
    }
    UpgradeResult result;
    UpgradeDamage damage;
    try {
        result = UpgradeListing(directory, format, &damage);
    } catch (const dos::RunTimeError&) {
        // The screen so far goes out before the report, which starts on a line of its own.
        console::EndLine();
        console::Flush();
        throw;
    }
    if (result != UpgradeResult::Converted) {
        const std::string why = WhyNotConverted(result, directory, damage);
        console::WriteLine();
        console::WriteLine(why);
        console::WriteLine("QUILLARD.BBS not changed!!");
        console::AlsoToStandardError(why);
        return 1;
    }
    console::WriteLine();
    console::WriteLine("Your old QUILLARD.BBS has been renamed QUILLARD.OLD");
    console::WriteLine("New QUILLARD.BBS created in: " + directory);
    // Converted all the same, as the old programs did; the sysop hears of it, and QUILLARD.OLD
    // keeps every byte.
    if (damage.damagedRecords > 0) {
        console::WriteLine(std::to_string(damage.damagedRecords) + " of the " +
                           std::to_string(damage.records) +
                           " old records had length bytes beyond their fields: their texts "
                           "were cut to fit.");
    }
    if (damage.partialBytes > 0) {
        console::WriteLine("A partial record of " + std::to_string(damage.partialBytes) +
                           " bytes at the end of the old file was left out; QUILLARD.OLD keeps "
                           "it.");
    }
    return 0;
}
