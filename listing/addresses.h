// The internet addresses an entry's texts carry: URLs of the schemes callers reach BBSes by, in
// any field, and a bare host with an optional port in the Number field. Callers type these
// texts, so a host is checked to the DNS rules and a link is built from the checked parts only.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/records.h"

struct InternetAddress {
    std::string Scheme; // lower case: "telnet", "ssh", "rlogin", "http", "https"
    std::string Host;   // a checked host name or IPv4 address
    int Port = 0;       // as written, else the scheme's default
    std::string Url;    // the link: scheme://host:port (or as the scheme wants it)

    bool operator==(const InternetAddress&) const = default;
};

// Every internet address of the entry, in field order, each once.
std::vector<InternetAddress> FindInternetAddresses(const ListingEntry& entry);
// The same from a stored record, without decoding it (the web forms run over whole listings).
std::vector<InternetAddress>
FindInternetAddresses(std::span<const unsigned char, kListingEntrySize> record);

// The addresses of one text: its URLs, and, when `bareHost` is set, the whole text as a host
// name or IPv4 address with an optional port (a telnet address). With `filled` (the text fills
// its field), a URL whose host or port runs to the text's end is left out: it may be cut. The
// Number's bare host is taken all the same: its 13 characters are often all of it.
std::vector<InternetAddress> FindAddressesInText(std::string_view text, bool bareHost,
                                                 bool filled = false);

// A host name by the DNS rules (letters, digits, '-' inside labels, dots between labels of 1 to
// 63 characters, 253 at most, a last label that is not all digits), or a dotted IPv4 address.
bool IsCheckedHost(std::string_view host);

// The port a scheme is reached on when the address names none; 0 for another scheme.
int DefaultPort(std::string_view scheme);
