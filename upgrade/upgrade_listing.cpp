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
        numbered = static_cast<std::uint64_t>(RecordNumber(record)) == number;
    }
    file.Close();
    return numbered;
}

UpgradeResult UpgradeListing(const std::string& directory, const OldListingFormat& format) {
    // The new listing takes the old one's name exactly, in whatever case the sysop had it.
    std::string oldPath = dos::ResolveName(dos::JoinPath(directory, "quillard.bbs"));
    std::string tempPath = dos::JoinPath(directory, "quillard.tmp");
    dos::RecordFile old = dos::RecordFile::OpenRead(oldPath, format.recordSize);
    // The DOS program stopped on its first read here and left an empty "quillard.tmp" behind.
    if (old.Eof()) {
        old.Close();
        return UpgradeResult::EmptyOldListing;
    }
    // Converted again, a current listing's records would be read at the wrong places and the
    // sysop left with blank entries.
    if (IsCurrentListing(oldPath)) {
        old.Close();
        return UpgradeResult::AlreadyCurrent;
    }
    dos::RecordFile fresh = dos::RecordFile::Create(tempPath, kListingEntrySize);
    std::vector<unsigned char> record(format.recordSize);
    std::int16_t count = 0;
    while (!old.Eof()) {
        old.Read(record.data());
        ListingEntry entry = DecodeOldEntry(record.data(), format);
        entry.number = ++count;
        WriteEntry(fresh, entry);
    }
    fresh.TakeModeOf(oldPath);
    // The old listing is renamed away next; the new one must be on disk before it is.
    fresh.Sync();
    fresh.Close();
    old.Close();
    dos::RenameFile(oldPath, dos::JoinPath(directory, "quillard.old"));
    dos::RenameFile(tempPath, oldPath);
    return UpgradeResult::Converted;
}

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
    try {
        result = UpgradeListing(directory, format);
    } catch (const dos::RunTimeError&) {
        // The screen so far goes out before the report, which starts on a line of its own.
        console::EndLine();
        console::Flush();
        throw;
    }
    if (result != UpgradeResult::Converted) {
        const std::string why =
            result == UpgradeResult::EmptyOldListing
                ? "Your old QUILLARD.BBS holds no entries: there is nothing to convert."
                : "QUILLARD.BBS is already a 3.3 listing: 452-byte records numbered 1 to " +
                      std::to_string(
                          dos::FileSize(dos::JoinPath(directory, "quillard.bbs")).value_or(0) /
                          kListingEntrySize) +
                      ".";
        console::WriteLine();
        console::WriteLine(why);
        console::WriteLine("QUILLARD.BBS not changed!!");
        console::AlsoToStandardError(why);
        return 1;
    }
    console::WriteLine();
    console::WriteLine("Your old QUILLARD.BBS has been renamed QUILLARD.OLD");
    console::WriteLine("New QUILLARD.BBS created in: " + directory);
    return 0;
}
