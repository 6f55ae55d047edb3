// Listing files for the tool tests: write entries to a listing-format file and read them back.
#pragma once

#include <string>
#include <vector>

#include "listing/listing.h"

inline ListingEntry Named(std::string name, std::string sysop = "") {
    ListingEntry entry;
    entry.name = std::move(name);
    entry.sysop = std::move(sysop);
    return entry;
}

inline void WriteListingFile(const std::string& path, const std::vector<ListingEntry>& entries) {
    dos::RecordFile file = dos::RecordFile::Create(path, kListingEntrySize);
    for (const ListingEntry& entry : entries) WriteEntry(file, entry);
    file.Close();
}

inline std::vector<ListingEntry> ReadListingFile(const std::string& path) {
    std::vector<ListingEntry> entries;
    dos::RecordFile file = dos::RecordFile::OpenRead(path, kListingEntrySize);
    while (!file.Eof()) entries.push_back(ReadEntry(file));
    file.Close();
    return entries;
}

// "name/sysop" of each entry, numbered: "1 Alpha/a".
inline std::vector<std::string> Summary(const std::vector<ListingEntry>& entries) {
    std::vector<std::string> out;
    for (const ListingEntry& e : entries) {
        out.push_back(std::to_string(e.number) + " " + e.name + "/" + e.sysop);
    }
    return out;
}
