/*
 * Checks address classification, the refusal of telnet options and the prober that calls many
 * hosts at once. The first two are tables of input and expected result. The probe tests start
 * FakeListener objects on loopback, take their settings from LocalSettings, change what they need
 * and pass a list of probes to ProbeAll. Results are matched to probes by index, and the
 * listeners' own counts and received bytes show what really went over the wire.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/network.h"
#include "platform/network/telnet_refusal.h"
#include "tests/support/fake_listener.h"

namespace {

using net::Greeting;
using net::Outcome;
using Kind = FakeListener::Kind;

TEST(LocalAddresses, TheSysopsOwnRangesInBothFamilies) {
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.255.1.2", true},
        {"0.0.0.0", true},
        {"10.1.2.3", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.32.0.1", false},
        {"172.15.0.1", false},
        {"192.168.1.1", true},
        {"192.169.1.1", false},
        {"169.254.10.1", true},
        {"100.64.0.1", true},
        {"100.128.0.1", false},
        {"224.0.0.1", true},
        {"239.255.255.250", true},
        {"255.255.255.255", true},
        {"8.8.8.8", false},
        {"203.0.113.9", false},
        {"::1", true},
        {"::", true},
        {"fe80::1", true},
        {"fc00::5", true},
        {"fd12:3456::1", true},
        {"fec0::1", true},
        {"ff02::1", true},
        {"::ffff:127.0.0.1", true},
        {"::ffff:192.168.0.9", true},
        {"::ffff:8.8.4.4", false},
        {"64:ff9b::a00:1", true},
        {"64:ff9b::808:808", false},
        {"2001:db8::1", false},
        {"2606:4700::1111", false},
    };
    for (const auto& c : cases) {
        auto address = net::ParseIpAddress(c.address);
        // Stops here when parsing fails, since the lines below dereference the result.
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(net::IsLocalAddress(*address), c.local) << c.address;
        // Formatting and parsing again must give the same bytes. The bytes are compared rather
        // than the text, because one IPv6 address can be spelled in several ways.
        EXPECT_EQ(net::ParseIpAddress(net::FormatIpAddress(*address))->Bytes, address->Bytes);
    }
    // Only a complete address may parse. A host name that merely starts with one, or three numbers
    // instead of four, has to be treated as a name.
    for (const char* name : {"bbs.example.org", "127.0.0.1.nip.io", "1.2.3", "", "::g"}) {
        EXPECT_FALSE(net::ParseIpAddress(name)) << name;
    }
}

TEST(TelnetRefusal, RefusesEachOptionOnceAndKeepsTheData) {
    // In telnet, \xff starts a command: \xfd (DO) is answered with \xfc (WONT), and \xfb (WILL)
    // with \xfe (DONT), for the same option byte. A doubled \xff is one data byte. Between \xfa
    // and \xff\xf0 lies a subnegotiation, which is dropped whole; a doubled \xff inside does not
    // end it.
    const struct {
        std::string in, data, replies;
    } cases[] = {
        {"plain text", "plain text", ""},
        {"\xff\xfd\x18\xff\xfb\x01Hi", "Hi", "\xff\xfc\x18\xff\xfe\x01"},
        // asked again: no second answer, so two refusing sides never loop
        {"\xff\xfd\x18\xff\xfd\x18", "", "\xff\xfc\x18"},
        // WONT and DONT need no answer
        {"\xff\xfc\x01\xff\xfe\x03ok", "ok", ""},
        {"a\xff\xff"
         "b",
         "a\xff"
         "b",
         ""},
        {"\xff\xfa\x18\x01\xff\xf0"
         "after",
         "after", ""},
        {"\xff\xfa\x18\xff\xff\x01\xff\xf0x", "x", ""},
        {"\xff\xf1\xff\xf9go", "go", ""}, // NOP, GA
    };
    for (const auto& c : cases) {
        // A new object for each row, because it remembers the options it has refused and would
        // stay silent about them in a later row.
        net::detail::TelnetRefusal telnet;
        std::string data, replies;
        telnet.Receive(c.in, data, replies);
        EXPECT_EQ(data, c.data) << c.in;
        EXPECT_EQ(replies, c.replies) << c.in;
        // The same bytes one at a time: a command split between reads.
        net::detail::TelnetRefusal split;
        std::string splitData, splitReplies;
        // Receive adds to the two strings and does not clear them, so the pieces build up to the
        // same totals as the single call above.
        for (char byte : c.in) split.Receive(std::string_view(&byte, 1), splitData, splitReplies);
        EXPECT_EQ(splitData, c.data) << c.in;
        EXPECT_EQ(splitReplies, c.replies) << c.in;
    }
}

net::ProbeSettings LocalSettings() {
    net::ProbeSettings settings;
    // Probes that get no answer run until this limit, so it is kept short.
    settings.TimeLimit = std::chrono::milliseconds(800);
    // The listeners are on loopback, which would otherwise be skipped as local.
    settings.AllowLocal = true;
    // The banner counts as complete once it contains "BBS", as the fake greetings for telnet do.
    settings.BannerComplete = [](std::string_view banner) {
        return banner.find("BBS") != std::string_view::npos;
    };
    return settings;
}

TEST(Probes, EachKindOfListenerGivesItsOutcome) {
    FakeListener banner(Kind::Banner), telnet(Kind::TelnetFirst), ssh(Kind::Ssh),
        silent(Kind::Silent), hangup(Kind::Hangup), sshWanted(Kind::Banner), web(Kind::Silent);
    // The outcome depends on the greeting asked for as well as on the listener. A silent listener
    // is NoAnswer for Telnet but Answered for Connection, where being connected is enough. The
    // telnet row expects a banner without the option commands sent before it.
    const struct {
        net::Probe probe;
        Outcome outcome;
        std::string banner;
    } cases[] = {
        {{"127.0.0.1", banner.Port(), Greeting::Telnet},
         Outcome::Answered,
         "\x1b[0;1mWelcome to the Fake BBS\r\nlogin: "},
        {{"127.0.0.1", telnet.Port(), Greeting::Telnet},
         Outcome::Answered,
         "\x1b[2J\r\n   \r\nTelnet Fake BBS\r\n"},
        {{"127.0.0.1", ssh.Port(), Greeting::Ssh}, Outcome::Answered, "SSH-2.0-FakeSSH_1.0"},
        {{"127.0.0.1", silent.Port(), Greeting::Telnet}, Outcome::NoAnswer, ""},
        {{"127.0.0.1", hangup.Port(), Greeting::Telnet}, Outcome::NoAnswer, ""},
        // bytes that are not an ssh greeting are no answer from ssh
        {{"127.0.0.1", sshWanted.Port(), Greeting::Ssh}, Outcome::NoAnswer, ""},
        {{"127.0.0.1", web.Port(), Greeting::Connection}, Outcome::Answered, ""},
        {{"127.0.0.1", FakeListener::ClosedPort(), Greeting::Telnet}, Outcome::Refused, ""},
        {{"::1", FakeListener::ClosedPort(), Greeting::Telnet}, Outcome::Refused, ""},
    };
    std::vector<net::Probe> probes;
    for (const auto& c : cases) probes.push_back(c.probe);
    std::vector<std::size_t> finished;
    net::ProbeSettings settings = LocalSettings();
    // Called once for each probe. Only the number of calls is checked, since probes running
    // together may finish in any order.
    settings.Finished = [&](std::size_t index, const net::ProbeResult&) {
        finished.push_back(index);
    };
    auto results = net::ProbeAll(probes, settings);
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Result, cases[i].outcome) << i;
        EXPECT_EQ(results[i].Banner, cases[i].banner) << i;
    }
    EXPECT_EQ(results[0].Address, "127.0.0.1");
    EXPECT_EQ(finished.size(), results.size());
    // Nothing is ever sent but the refusals of the two options the telnet server asked about.
    EXPECT_EQ(telnet.Received(), "\xff\xfc\x18\xff\xfe\x01");
    for (FakeListener* other : {&banner, &ssh, &silent, &sshWanted, &web}) {
        EXPECT_EQ(other->Received(), "");
    }
}

TEST(Probes, LocalAddressesAreSkippedWithoutACall) {
    FakeListener banner(Kind::Banner);
    net::ProbeSettings settings = LocalSettings();
    settings.AllowLocal = false;
    // The name resolves to nothing but local addresses, so the check has to be made on what the
    // lookup returns, not just on the host as written.
    settings.Resolve = [](const std::string&) {
        return net::Resolution{net::Resolution::Kind::Found,
                               {*net::ParseIpAddress("10.0.0.7"), *net::ParseIpAddress("::1")}};
    };
    // Addresses alone, that end as they start, and a name that is looked up.
    auto results = net::ProbeAll({{"127.0.0.1", banner.Port(), Greeting::Telnet},
                                  {"::ffff:127.0.0.1", banner.Port(), Greeting::Ssh}},
                                 settings);
    auto named = net::ProbeAll({{"inside.test", banner.Port(), Greeting::Telnet}}, settings);
    results.insert(results.end(), named.begin(), named.end());
    for (const auto& result : results) {
        EXPECT_EQ(result.Result, Outcome::Skipped);
        EXPECT_EQ(result.Address, "");
    }
    // The listener's own count proves that no connection was opened and then dropped.
    EXPECT_EQ(banner.Calls(), 0);
}

TEST(Probes, NamesAreLookedUpThroughTheResolverGiven) {
    FakeListener banner(Kind::Banner);
    // A lookup that hangs until the run is over: its probe must end at its time limit all the
    // same (had the run waited for it, the listener would have answered).
    auto release = std::make_shared<std::promise<void>>();
    // The lambda below holds its own copy of this future, so a lookup still waiting keeps the
    // shared state alive by itself.
    std::shared_future<void> released = release->get_future().share();
    net::ProbeSettings settings = LocalSettings();
    settings.TimeLimit = std::chrono::milliseconds(400);
    settings.Resolve = [released](const std::string& host) {
        using K = net::Resolution::Kind;
        // The wait has an upper bound of 20 seconds, so even a run that waits for the lookup comes
        // to an end. After it the stalled host gets the same addresses as "bbs.test".
        if (host == "stalled.test") released.wait_for(std::chrono::seconds(20));
        if (host == "gone.test") return net::Resolution{K::NoSuchHost, {}};
        if (host == "broken.test") return net::Resolution{K::Failed, {}};
        // A name with an address that refuses before one that answers: the next is called.
        return net::Resolution{
            K::Found, {*net::ParseIpAddress("127.0.0.2"), *net::ParseIpAddress("127.0.0.1")}};
    };
    const int port = banner.Port();
    auto results = net::ProbeAll({{"bbs.test", port, Greeting::Telnet},
                                  {"gone.test", port, Greeting::Telnet},
                                  {"broken.test", port, Greeting::Telnet},
                                  {"stalled.test", port, Greeting::Telnet}},
                                 settings);
    // Lets the stalled lookup go, and only after ProbeAll has returned without it.
    release->set_value();
    EXPECT_EQ(results[0].Result, Outcome::Answered);
    EXPECT_EQ(results[0].Address, "127.0.0.1");
    EXPECT_EQ(results[1].Result, Outcome::NoSuchHost);
    // A lookup that fails is reported as NoAnswer, unlike a host known not to exist.
    EXPECT_EQ(results[2].Result, Outcome::NoAnswer);
    EXPECT_EQ(results[3].Result, Outcome::NoAnswer);
    // The one call is from "bbs.test"; the stalled probe must not reach the listener after its
    // time is up.
    EXPECT_EQ(banner.Calls(), 1);
}

TEST(Probes, NoMoreCallsAtOnceThanAllowed) {
    for (int atOnce : {1, 3}) {
        FakeListener each(Kind::Silent);
        net::ProbeSettings settings = LocalSettings();
        // The listener says nothing, so a probe holds its place for the full 150 ms. Seven probes
        // take about seven rounds with one place, and three rounds (3, 3 and 1) with three.
        settings.TimeLimit = std::chrono::milliseconds(150);
        settings.AtOnce = atOnce;
        std::vector<net::Probe> probes(7, {"127.0.0.1", each.Port(), Greeting::Telnet});
        auto results = net::ProbeAll(probes, settings);
        for (const auto& result : results) EXPECT_EQ(result.Result, Outcome::NoAnswer);
        EXPECT_EQ(each.Calls(), 7);
        // Equality checks both sides: the limit is never passed, and it is really reached, so the
        // probes do run side by side.
        EXPECT_EQ(each.MostAtOnce(), atOnce);
    }
}

} // namespace
