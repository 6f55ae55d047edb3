// Finding internet addresses in an entry. Nothing of the text is copied into a link but the
// scheme, the host after it passed the DNS rules, the port as a number and, for the web, a
// path of plain URL characters: a quote, '<' or a control byte can never ride along.
#include "listing/addresses.h"

#include <array>
#include <optional>

namespace {

struct Scheme {
    std::string_view name;
    int port;
};

constexpr std::array<Scheme, 5> kSchemes = {{
    {"telnet", 23},
    {"ssh", 22},
    {"rlogin", 513},
    {"http", 80},
    {"https", 443},
}};

constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiAlnum(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string LowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// The characters a host may be scanned over before it is checked: a name that runs into '_' or
// '%' is refused whole rather than cut into a shorter, different host.
bool IsHostScanChar(char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '%' || c == '~';
}

// Where the part of a URL before its path ends, for the look for a user name ("user@host").
bool EndsAuthority(char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= ' ' || u >= 127 || c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' ||
           c == '<' || c == '>' || c == '\\';
}

// What may stand right after a host or its port.
bool EndsAddress(char c) {
    return std::string_view(" /?#:.,;!)]\"'>").find(c) != std::string_view::npos;
}

// Path characters a web link keeps: the URL characters without quotes, blanks, '<', '>' and
// the rest that HTML or a terminal could take for something else.
bool IsPathChar(char c) {
    if (IsAsciiAlnum(c)) return true;
    constexpr std::string_view kPathPunctuation = "-._~/%!$&*+,;=:@?#()";
    return kPathPunctuation.find(c) != std::string_view::npos;
}

bool IsHexDigit(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsIpv4(std::string_view host) {
    int parts = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t dot = host.find('.', at);
        std::string_view part = host.substr(at, dot == std::string_view::npos ? dot : dot - at);
        // A leading zero reads as octal to some resolvers: refused, so no two readings exist.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (char c : part) {
            if (!IsAsciiDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    return parts == 4;
}

bool IsDnsName(std::string_view host) {
    if (host.empty() || host.size() > kMaxHostLength) return false;
    std::size_t at = 0;
    bool lastAllDigits = true;
    while (true) {
        std::size_t dot = host.find('.', at);
        std::string_view label = host.substr(at, dot == std::string_view::npos ? dot : dot - at);
        if (label.empty() || label.size() > kMaxLabelLength) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        lastAllDigits = true;
        for (char c : label) {
            if (!IsAsciiAlnum(c) && c != '-') return false;
            if (!IsAsciiDigit(c)) lastAllDigits = false;
        }
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    // An all-digit last label would make "1.2.3" or "1.2.3.999" a name instead of no address.
    return !lastAllDigits;
}

// A bare host of the Number field must look like a name, not like a phone number with dots:
// a dot, a letter right after the last one, and a letter before it ("1.800.FLOWERS" is a phone).
bool LooksLikeBareName(std::string_view host) {
    std::size_t lastDot = host.rfind('.');
    if (lastDot == std::string_view::npos || lastDot + 1 >= host.size()) return false;
    if (!IsAsciiLetter(host[lastDot + 1])) return false;
    for (std::size_t i = 0; i < lastDot; ++i) {
        if (IsAsciiLetter(host[i])) return true;
    }
    return false;
}

// A port of 1 to 5 digits at `at`, 1 to 65535; 0 when there is none or it is out of range.
int ReadPort(std::string_view text, std::size_t& at) {
    std::size_t start = at;
    long value = 0;
    while (at < text.size() && IsAsciiDigit(text[at]) && at - start < 6) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == start || at - start > 5 || value < 1 || value > 65535) return 0;
    return static_cast<int>(value);
}

const Scheme* FindScheme(std::string_view name) {
    std::string lower = LowerCopy(name);
    for (const Scheme& scheme : kSchemes) {
        if (scheme.name == lower) return &scheme;
    }
    return nullptr;
}

bool IsWeb(const Scheme& scheme) {
    return scheme.port == 80 || scheme.port == 443;
}

std::string MakeUrl(const Scheme& scheme, const std::string& host, int port,
                    std::string_view path) {
    std::string url = std::string(scheme.name) + "://" + host;
    if (!IsWeb(scheme)) return url + ":" + std::to_string(port);
    if (port != scheme.port) url += ":" + std::to_string(port);
    url += path.empty() ? std::string_view("/") : path;
    return url;
}

// The path (with query and fragment) of a web URL at `at`: plain URL characters, a '%' only
// before two hex digits, without the punctuation that ends a sentence around the link.
std::string_view ReadWebPath(std::string_view text, std::size_t at) {
    if (at >= text.size() || (text[at] != '/' && text[at] != '?' && text[at] != '#')) return {};
    std::size_t end = at;
    while (end < text.size() && IsPathChar(text[end])) {
        if (text[end] == '%' &&
            (end + 2 >= text.size() || !IsHexDigit(text[end + 1]) || !IsHexDigit(text[end + 2])))
            break;
        ++end;
    }
    while (end > at + 1 &&
           std::string_view(".,;:!?)").find(text[end - 1]) != std::string_view::npos)
        --end;
    std::string_view path = text.substr(at, end - at);
    if (path.front() != '/') return {};
    return path;
}

// The URL whose "://" is at `mark`, when it is one of ours and well formed.
std::optional<InternetAddress> ReadUrl(std::string_view text, std::size_t mark, bool filled) {
    std::size_t start = mark;
    while (start > 0 && IsAsciiLetter(text[start - 1])) --start;
    if (start == mark) return std::nullopt;
    // "xhttp://" or "git+ssh://" is another scheme, not ours with a prefix.
    if (start > 0) {
        char before = text[start - 1];
        if (IsAsciiDigit(before) || before == '+' || before == '-' || before == '.') {
            return std::nullopt;
        }
    }
    const Scheme* scheme = FindScheme(text.substr(start, mark - start));
    if (scheme == nullptr) return std::nullopt;

    std::size_t hostStart = mark + 3;
    std::size_t at = hostStart;
    while (at < text.size() && IsHostScanChar(text[at])) ++at;
    std::size_t hostEnd = at;
    // A name's closing dot is the end of a sentence, not part of the address.
    while (hostEnd > hostStart && text[hostEnd - 1] == '.') --hostEnd;
    std::string_view host = text.substr(hostStart, hostEnd - hostStart);
    if (!IsCheckedHost(host)) return std::nullopt;

    // A user name before the host ("telnet://guest@host", "http://a.example@b.example") is
    // refused: the part before '@' would otherwise pass for the host.
    for (std::size_t look = hostStart; look < text.size() && !EndsAuthority(text[look]); ++look) {
        if (text[look] == '@') return std::nullopt;
    }

    int port = scheme->port;
    if (at == hostEnd && at + 1 < text.size() && text[at] == ':' && IsAsciiDigit(text[at + 1])) {
        ++at;
        port = ReadPort(text, at);
        if (port == 0) return std::nullopt;
        if (at < text.size() && IsHostScanChar(text[at]) && text[at] != '.') return std::nullopt;
    }
    // Only a blank, the start of a path or the punctuation around a link may follow: anything
    // else means the host was cut short ("bbs.caf\x82.org" is not "bbs.caf", nor "a<b>.test" "a").
    if (at < text.size() && !EndsAddress(text[at])) return std::nullopt;
    // A host or port that reaches the end of a full field may have been cut there when it was
    // typed or imported ("bbs.example.community" kept as "bbs.example.com"): a link to it would
    // lead to another host.
    if (filled && at == text.size()) return std::nullopt;
    std::string_view path = IsWeb(*scheme) ? ReadWebPath(text, at) : std::string_view();
    InternetAddress address;
    address.Scheme = std::string(scheme->name);
    address.Host = LowerCopy(host);
    address.Port = port;
    address.Url = MakeUrl(*scheme, address.Host, port, path);
    return address;
}

std::optional<InternetAddress> ReadBareHost(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    if (!IsCheckedHost(host) || (!IsIpv4(host) && !LooksLikeBareName(host))) return std::nullopt;
    const Scheme& telnet = kSchemes[0];
    int port = telnet.port;
    if (colon != std::string_view::npos) {
        std::size_t at = colon + 1;
        port = ReadPort(text, at);
        if (port == 0 || at != text.size()) return std::nullopt;
    }
    InternetAddress address;
    address.Scheme = std::string(telnet.name);
    address.Host = LowerCopy(host);
    address.Port = port;
    address.Url = MakeUrl(telnet, address.Host, port, {});
    return address;
}

void AddOnce(std::vector<InternetAddress>& addresses, InternetAddress address) {
    for (const InternetAddress& known : addresses) {
        if (known.Url == address.Url) return;
    }
    addresses.push_back(std::move(address));
}

} // namespace

bool IsCheckedHost(std::string_view host) {
    return IsIpv4(host) || IsDnsName(host);
}

int DefaultPort(std::string_view scheme) {
    for (const Scheme& known : kSchemes) {
        if (known.name == scheme) return known.port;
    }
    return 0;
}

std::vector<InternetAddress> FindAddressesInText(std::string_view text, bool bareHost,
                                                 bool filled) {
    std::vector<InternetAddress> addresses;
    bool anyUrl = false;
    for (std::size_t mark = text.find("://"); mark != std::string_view::npos;
         mark = text.find("://", mark + 3)) {
        anyUrl = true;
        if (auto address = ReadUrl(text, mark, filled)) AddOnce(addresses, std::move(*address));
    }
    if (bareHost && !anyUrl) {
        if (auto address = ReadBareHost(text)) AddOnce(addresses, std::move(*address));
    }
    return addresses;
}

namespace {

// The texts in field order, the Number field fourth. The poster is the caller who typed the
// entry, not a property of the BBS, and is not looked at.
constexpr std::size_t kAddressFields = 11, kNumberField = 3;

std::vector<InternetAddress>
FindInFields(const std::array<std::string_view, kAddressFields>& texts) {
    // The capacities are in the same order, the poster's last.
    const auto capacities = EntryTextCapacities();
    std::vector<InternetAddress> addresses;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool filled = texts[i].size() == capacities[i];
        for (InternetAddress& address : FindAddressesInText(texts[i], i == kNumberField, filled)) {
            AddOnce(addresses, std::move(address));
        }
    }
    return addresses;
}

} // namespace

std::vector<InternetAddress> FindInternetAddresses(const ListingEntry& entry) {
    return FindInFields({entry.name, entry.sysop, entry.location, entry.phone, entry.software,
                         entry.baudRates, entry.hours, entry.networks, entry.comments[0],
                         entry.comments[1], entry.comments[2]});
}

std::vector<InternetAddress>
FindInternetAddresses(std::span<const unsigned char, kListingEntrySize> record) {
    using namespace entry_offset;
    auto field = [&](std::size_t offset, std::size_t capacity) {
        return TextView(record.data() + offset, capacity);
    };
    return FindInFields({field(kName, kNameWidth), field(kSysop, kSysopWidth),
                         field(kLocation, kLocationWidth), field(kPhone, kPhoneWidth),
                         field(kSoftware, kSoftwareWidth), field(kBaudRates, kBaudWidth),
                         field(kHours, kHoursWidth), field(kNetworks, kNetworksWidth),
                         field(kComment1, kCommentWidth), field(kComment2, kCommentWidth),
                         field(kComment3, kCommentWidth)});
}
