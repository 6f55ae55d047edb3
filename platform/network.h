// Calling other systems to see whether they still answer: IP addresses and the ranges that are
// the sysop's own, name resolution that cannot stall a run, and many TCP calls at once, each
// bounded in time, that wait for a greeting and send nothing but telnet's refusals. One header
// for the sources under platform/network/.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct IpAddress {
    bool V6 = false;
    std::array<std::uint8_t, 16> Bytes{}; // an IPv4 address in the first four
};

// A dotted IPv4 or a textual IPv6 address; nullopt for anything else (a host name).
std::optional<IpAddress> ParseIpAddress(std::string_view text);
std::string FormatIpAddress(const IpAddress& address);
// Loopback, unspecified, private, shared (carrier-grade NAT), link-local and multicast ranges of
// IPv4 and IPv6, IPv4 inside IPv6 (mapped, NAT64) judged as IPv4: addresses that lead into the
// sysop's own machine or network rather than to a BBS on the internet.
bool IsLocalAddress(const IpAddress& address);

struct Resolution {
    enum class Kind { Found, NoSuchHost, Failed };
    Kind Result = Kind::Failed;
    std::vector<IpAddress> Addresses;
};
// Looks a host name up; runs on a resolver thread of its own, so it may block.
using Resolver = std::function<Resolution(const std::string& host)>;
// The system's resolver (getaddrinfo): a name that does not exist is NoSuchHost; a lookup that
// fails for another reason (no server, a server failure) is Failed.
Resolution ResolveWithSystem(const std::string& host);

// What counts as an answer from the other side.
enum class Greeting {
    Telnet,     // its first byte (negotiation counts); options are refused so a banner follows
    Ssh,        // a line that starts "SSH-"
    Connection, // the call taken: the protocol speaks only after the caller, who sends nothing
};

struct Probe {
    std::string Host; // a host name or an IP address
    int Port = 0;
    Greeting Wait = Greeting::Telnet;
};

enum class Outcome { Answered, Refused, NoAnswer, NoSuchHost, Skipped };

struct ProbeResult {
    Outcome Result = Outcome::NoAnswer;
    std::string Address; // the IP address called, empty when none was
    std::string Banner;  // what the other side sent, without telnet commands, at most kBannerLimit
};

inline constexpr std::size_t kBannerLimit = 4096;

struct ProbeSettings {
    // For each probe, from its start (its name's lookup included) to its answer.
    std::chrono::milliseconds TimeLimit{10000};
    int AtOnce = 16;         // probes under way at one time
    bool AllowLocal = false; // call IsLocalAddress ranges instead of skipping them
    Resolver Resolve;        // empty: ResolveWithSystem
    // After the answer, how long more is read for the banner, within the time limit, and what
    // says it is whole (empty: the first bytes are enough).
    std::chrono::milliseconds BannerTime{2000};
    std::function<bool(std::string_view banner)> BannerComplete;
    // Called on the calling thread as each probe ends.
    std::function<void(std::size_t index, const ProbeResult& result)> Finished;
};

// Runs every probe, at most `AtOnce` at a time, and gives their results in the same order. A
// name's lookup that outlasts its probe's time limit is left to end on its own thread.
std::vector<ProbeResult> ProbeAll(const std::vector<Probe>& probes, const ProbeSettings& settings);

} // namespace net
