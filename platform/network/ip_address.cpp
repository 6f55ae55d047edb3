// IP addresses as text and the ranges that belong to the sysop's own machine and network.
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>

#include "platform/network.h"

namespace net {

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
    const std::string copy(text);
    IpAddress address;
    if (::inet_pton(AF_INET, copy.c_str(), address.Bytes.data()) == 1) return address;
    address.V6 = true;
    if (::inet_pton(AF_INET6, copy.c_str(), address.Bytes.data()) == 1) return address;
    return std::nullopt;
}

std::string FormatIpAddress(const IpAddress& address) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(address.V6 ? AF_INET6 : AF_INET, address.Bytes.data(), text, sizeof text);
    return text;
}

namespace {

bool IsLocalIpv4(const std::uint8_t* b) {
    return b[0] == 0 ||                            // "this host": Linux calls itself
           b[0] == 10 || b[0] == 127 ||            // private, loopback
           (b[0] == 100 && (b[1] & 0xc0) == 64) || // the carrier's private (shared) range
           (b[0] == 169 && b[1] == 254) ||         // link-local
           (b[0] == 172 && (b[1] & 0xf0) == 16) || // private
           (b[0] == 192 && b[1] == 168) ||         // private
           (b[0] & 0xf0) == 224 ||                 // multicast
           (b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255); // broadcast
}

bool StartsWith(const std::array<std::uint8_t, 16>& bytes, std::initializer_list<int> prefix) {
    std::size_t i = 0;
    for (int byte : prefix) {
        if (bytes[i++] != byte) return false;
    }
    return true;
}

} // namespace

bool IsLocalAddress(const IpAddress& address) {
    const auto& b = address.Bytes;
    if (!address.V6) return IsLocalIpv4(b.data());
    // An IPv4 address carried in IPv6 reaches that IPv4 address.
    if (StartsWith(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}) ||
        StartsWith(b, {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0})) {
        return IsLocalIpv4(b.data() + 12);
    }
    bool zeroToLast = std::all_of(b.begin(), b.end() - 1, [](std::uint8_t x) { return x == 0; });
    if (zeroToLast && b[15] <= 1) return true;        // :: and ::1
    return (b[0] & 0xfe) == 0xfc ||                   // unique local (private)
           (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) || // link-local
           (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) || // site-local, the old private
           b[0] == 0xff;                              // multicast
}

} // namespace net
