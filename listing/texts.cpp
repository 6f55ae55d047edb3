// Text operations shared by every program: directory normalising, blank removal, search field
// labels, the two upper-casings and the two name keys built on them.
#include <algorithm>
#include <array>

#include "listing/listing.h"

namespace {

// The door's upper-casing of code page 437: a-z and the small accented letters.
constexpr std::array<unsigned char, 256> kUpperTable = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
    t[129] = 154;
    t[130] = 144;
    t[132] = 142;
    t[134] = 143;
    t[135] = 128;
    t[145] = 146;
    t[148] = 153;
    t[164] = 165;
    for (int c : {131, 133, 160}) t[c] = 'A';
    for (int c : {136, 137, 138}) t[c] = 'E';
    for (int c : {139, 140, 141, 161}) t[c] = 'I';
    for (int c : {147, 149, 162}) t[c] = 'O';
    for (int c : {150, 151, 163}) t[c] = 'U';
    t[152] = 'Y';
    return t;
}();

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
    return kUpperTable[c];
}

unsigned char UpperAsciiChar(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(kUpperTable[static_cast<unsigned char>(c)]);
    return out;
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
                     ? static_cast<char>(kUpperTable[static_cast<unsigned char>(name[k])])
                     : ' ';
    }
}

void NameKeyInto(std::string_view name, std::string& key) {
    key.resize(kNameWidth);
    for (std::size_t k = 0; k < kNameWidth; ++k) {
        const char c = k < name.size() ? name[k] : ' ';
        key[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
}
