// The conversion of old listings and the converters' dialogue, shared by UPGRADE2 and UPGRADE1.
#include "upgrade/upgrade_listing.h"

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
        // The screen so far goes out before the report, or it would be drawn over it.
        console::Flush();
        throw;
    }
    if (result == UpgradeResult::EmptyOldListing) {
        console::WriteLine();
        console::WriteLine("Your old QUILLARD.BBS holds no entries: there is nothing to convert.");
        console::WriteLine("QUILLARD.BBS not changed!!");
        return 0;
    }
    console::WriteLine();
    console::WriteLine("Your old QUILLARD.BBS has been renamed QUILLARD.OLD");
    console::WriteLine("New QUILLARD.BBS created in: " + directory);
    return 0;
}
