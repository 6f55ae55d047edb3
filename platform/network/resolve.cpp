// The system's name lookup. It blocks for as long as the resolver's servers take, so the probes
// call it on threads of their own.
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/network.h"

namespace net {

Resolution ResolveWithSystem(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or the same address would be listed once for each type and be called
    // several times.
    hints.ai_socktype = SOCK_STREAM;
    // Leaves out address families for which this machine has no address configured, so IPv6 is not
    // tried on a host with IPv4 only.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    Resolution resolution;
    if (status != 0) {
        // Only these codes say the name is missing. A temporary failure such as EAI_AGAIN becomes
        // Failed, which the probes report as NoAnswer and not as NoSuchHost.
        bool missing = status == EAI_NONAME;
#ifdef EAI_NODATA
        missing = missing || status == EAI_NODATA;
#endif
        resolution.Result = missing ? Resolution::Kind::NoSuchHost : Resolution::Kind::Failed;
        return resolution;
    }
    for (const addrinfo* at = found; at; at = at->ai_next) {
        IpAddress address;
        if (at->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
            std::memcpy(address.Bytes.data(), &in->sin_addr, 4);
        } else if (at->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(at->ai_addr);
            address.V6 = true;
            std::memcpy(address.Bytes.data(), &in6->sin6_addr, 16);
        } else {
            continue;
        }
        resolution.Addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    // A lookup that succeeded but gave no IPv4 or IPv6 address counts as a missing name, so Found
    // comes with at least one address.
    resolution.Result =
        resolution.Addresses.empty() ? Resolution::Kind::NoSuchHost : Resolution::Kind::Found;
    return resolution;
}

} // namespace net
