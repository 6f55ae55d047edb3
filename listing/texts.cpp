// Text operations shared by every program: directory normalising, blank removal, search field
// labels, the two upper-casings and the two name keys built on them.
#include <algorithm>
#include <array>
#include <cstring>

#include "listing/listing.h"
#include "platform/cp437.h"

namespace {

constexpr std::string_view kSearchFieldLabels[8] = {
    "BBS NAME", "SYSOP", "LOCATION", "NUMBER", "SOFTWARE", "BAUD RATES", "HOURS", "NETWORKS",
};

std::string KeyOf(std::string upper) {
    upper.resize(kNameWidth, ' ');
    return upper;
}

} // namespace

std::string SearchResultFileName(std::string_view nodeNumber) {
    return "bbsrch" + std::string(nodeNumber) + ".bbs";
}

void NormalizeDirectory(std::string& text) {
    if (text.empty() || text.back() != '\\') text += '\\';
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}

std::string RemoveBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

std::string_view SearchFieldLabel(int field) {
    return field >= 1 && field <= 8 ? kSearchFieldLabels[field - 1] : std::string_view{};
}

const std::string& SearchFieldText(const ListingEntry& entry, int field) {
    switch (field) {
    case 1: return entry.name;
    case 2: return entry.sysop;
    case 3: return entry.location;
    case 4: return entry.phone;
    case 5: return entry.software;
    case 6: return entry.baudRates;
    case 7: return entry.hours;
    default: return entry.networks;
    }
}

unsigned char UpperChar(unsigned char c) {
    return cp437::UpperChar(c);
}

unsigned char UpperAsciiChar(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

std::string UpperText(std::string_view text) {
    return cp437::UpperText(text);
}

std::string UpperAsciiText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
}

std::string DoorNameKey(std::string_view name) {
    return KeyOf(UpperText(name));
}
std::string NameKey(std::string_view name) {
    return KeyOf(UpperAsciiText(name));
}

void DoorNameKeyInto(std::string_view name, std::string& key) {
    // Thirty characters written in place: the storage is kept, and nothing is appended.
    key.resize(kNameWidth);
    for (std::size_t k = 0; k < kNameWidth; ++k) {
        key[k] = k < name.size()
                     ? static_cast<char>(cp437::UpperChar(static_cast<unsigned char>(name[k])))
                     : ' ';
    }
}

void NameKeyInto(std::string_view name, std::string& key) {
    // Made in a fixed buffer and copied at once, not written through the string a character at
    // a time: an import makes a key for every entry on both sides of its merge.
    char made[kNameWidth];
    std::memset(made, ' ', kNameWidth);
    std::memcpy(made, name.data(), std::min(name.size(), kNameWidth));
    for (char& c : made)
        c = static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
    key.assign(made, kNameWidth);
}
