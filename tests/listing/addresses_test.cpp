/*
 * Checks how internet addresses are found, first in a single text and then across the fields of a
 * listing entry, and what URL each one becomes. Tables pair an input with its full list of
 * expected URLs, so an extra address, a missing one or a changed order fails just as a wrong
 * spelling does. The entry tests put the same data through the encoded record as well, because its
 * fixed field widths can cut an address short.
 */
#include <gtest/gtest.h>

#include "listing/addresses.h"

namespace {

// Keeps order and duplicates, so that a comparison also catches an address reported twice.
std::vector<std::string> Urls(const std::vector<InternetAddress>& addresses) {
    std::vector<std::string> urls;
    for (const InternetAddress& address : addresses) urls.push_back(address.Url);
    return urls;
}

// Builds host labels of an exact length: DNS allows 63 characters in a label and 253 in a written
// name.
std::string Label(char c, std::size_t n) {
    return std::string(n, c);
}

TEST(FindAddressesInText, UrlsBareHostsNearMissesAndHostileTexts) {
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253: three labels at their limit and the whole name at its
    // own, which must still be accepted.
    const std::string name253 =
        Label('a', 63) + "." + Label('b', 63) + "." + Label('c', 63) + "." + Label('d', 61);
    const std::string name254 = "e" + name253;
    // With bareHost true, a text that is just a name or IPv4 address counts without a scheme and
    // becomes a telnet URL. With it false, the same "bbs.example.org" yields nothing. An empty
    // urls means that nothing may be found.
    struct Case {
        std::string text;
        bool bareHost;
        std::vector<std::string> urls;
    } cases[] = {
        // Each scheme, its default port and a written one.
        {"telnet://bbs.example.org:2323", false, {"telnet://bbs.example.org:2323"}},
        {"Call TELNET://BBS.Example.ORG today.", false, {"telnet://bbs.example.org:23"}},
        {"ssh://bbs.example.org", false, {"ssh://bbs.example.org:22"}},
        {"rlogin://10.1.2.3:513", false, {"rlogin://10.1.2.3:513"}},
        {"(http://bbs.example.org)", false, {"http://bbs.example.org/"}},
        {"see https://bbs.example.org:8443/forum?id=1.",
         false,
         {"https://bbs.example.org:8443/forum?id=1"}},
        {"http://bbs.example.org:80/a%20b", false, {"http://bbs.example.org/a%20b"}},
        {"telnet://a.example.com ssh://a.example.com:2222 telnet://A.example.com:23",
         false,
         {"telnet://a.example.com:23", "ssh://a.example.com:2222"}},
        {"telnet://localhost:2323", false, {"telnet://localhost:2323"}},
        {"telnet://" + name253, false, {"telnet://" + name253 + ":23"}},
        // Near misses: other schemes, prefixes, bad ports, bad names, users, cut hosts.
        {"ftp://bbs.example.org gopher://bbs.example.org", false, {}},
        {"xtelnet://a.example.com git+ssh://a.example.com 9ssh://a.example.com", false, {}},
        {"telnet:// telnet:/a.example.com telnet//a.example.com", false, {}},
        {"telnet://a.example.com:0 telnet://a.example.com:65536", false, {}},
        {"telnet://a.example.com:123456 telnet://a.example.com:23x", false, {}},
        {"telnet://-a.example.com telnet://a-.example.com telnet://a..example.com", false, {}},
        {"telnet://my_bbs.example.com telnet://my%41.example.com", false, {}},
        {"telnet://guest@bbs.example.com http://a.example.com:80@evil.example", false, {}},
        {"telnet://1.2.3 telnet://1.2.3.256 telnet://01.2.3.4 telnet://1.2.3.4.5", false, {}},
        {"telnet://" + Label('a', 64) + ".com", false, {}},
        {"telnet://" + name254, false, {}},
        {"telnet://" + Label('x', 300), false, {}},
        // Hostile texts: only the checked parts come through.
        {"telnet://bbs.example.org\"><script>alert(1)</script>",
         false,
         {"telnet://bbs.example.org:23"}},
        {"http://bbs.example.org/a\"onmouseover=x http://b.example.org/'x",
         false,
         {"http://bbs.example.org/a", "http://b.example.org/"}},
        {"http://bbs.example.org/<b>x</b> https://c.example.org/a%zz",
         false,
         {"http://bbs.example.org/", "https://c.example.org/a"}},
        {"telnet://bbs.exa\x01mple.org telnet://bbs.caf\x82.org telnet://a\x7f.org", false, {}},
        {"javascript://bbs.example.org/%0aalert(1)", false, {}},
        {"telnet://a<b>.example.org telnet://a.example.org=1 telnet://a.example.org&x", false, {}},
        {"<telnet://a.example.org> \"ssh://b.example.org\" [rlogin://c.example.org]",
         false,
         {"telnet://a.example.org:23", "ssh://b.example.org:22", "rlogin://c.example.org:513"}},
        // The Number field: a bare name or IPv4 address, with an optional port.
        {"bbs.example.org:2323", true, {"telnet://bbs.example.org:2323"}},
        {"bbs.example.o", true, {"telnet://bbs.example.o:23"}},
        {"10.0.0.5", true, {"telnet://10.0.0.5:23"}},
        {"ssh://a.example.com", true, {"ssh://a.example.com:22"}},
        {"bbs.example.org", false, {}},
        // Phone numbers and other near misses never match.
        {"(555)010-1186", true, {}},
        {"555-010-1186", true, {}},
        {"555.010.1186", true, {}},
        {"+1.555.0100", true, {}},
        {"1.800.FLOWERS", true, {}},
        {"12.34.56.789", true, {}},
        {"localhost:23", true, {}},
        {"bbs.example.org:", true, {}},
        {"bbs.example.org:99999", true, {}},
        {"bbs.example.org:23x", true, {}},
        {"bbs.example.1a", true, {}},
        {"bbs\"<.example.org", true, {}},
        {"", true, {}},
    };
    // Several near misses may share one text, so the text names the row and the URLs in the
    // message tell which part slipped through.
    for (const Case& c : cases) {
        EXPECT_EQ(Urls(FindAddressesInText(c.text, c.bareHost)), c.urls) << c.text;
    }
}

// Compares whole addresses, not only their Url: scheme and host come out in lower case, and the
// port is filled in even where the text has none.
TEST(FindAddressesInText, SchemeHostAndPortAsParsed) {
    auto found = FindAddressesInText("SSH://Bbs.Example.Org:2222 https://x.example.net", false);
    // ASSERT, because the indexing below would read past the end of a shorter result.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0],
              (InternetAddress{"ssh", "bbs.example.org", 2222, "ssh://bbs.example.org:2222"}));
    EXPECT_EQ(found[1], (InternetAddress{"https", "x.example.net", 443, "https://x.example.net/"}));
}

TEST(FindInternetAddresses, EveryFieldInOrderEachOnceButNotThePoster) {
    ListingEntry entry;
    entry.name = "Ether Gate";
    entry.phone = "bbs.example.org";
    entry.software = "Mystic";
    entry.networks = "fsxNet; web http://www.example.org/bbs";
    entry.comments[0] = "telnet://BBS.example.org:23 or ssh://bbs.example.org:2222";
    entry.comments[2] = "rlogin://bbs.example.org";
    entry.poster = "telnet://poster.example.com";
    EXPECT_EQ(
        Urls(FindInternetAddresses(entry)),
        (std::vector<std::string>{"telnet://bbs.example.org:23", "http://www.example.org/bbs",
                                  "ssh://bbs.example.org:2222", "rlogin://bbs.example.org:513"}));
    // A stored record, its Number cut to 13 ("bbs.example.o"), gives what its decoding gives.
    const ListingRecord record = EncodeEntry(entry);
    // Compares the complete results, so order, ports and dropped duplicates must agree too, not
    // only the first URL.
    EXPECT_EQ(FindInternetAddresses(record), FindInternetAddresses(DecodeEntry(record)));
    EXPECT_EQ(FindInternetAddresses(record)[0].Url, "telnet://bbs.example.o:23");
    // A phone number gives nothing, and neither does an address written only in the location.
    entry = ListingEntry{};
    // The entry was just reset, so an address found here could come only from these two fields.
    entry.phone = "(555)010-1186";
    entry.location = "bbs.example.org";
    EXPECT_TRUE(FindInternetAddresses(entry).empty());
}

TEST(FindInternetAddresses, AUrlWhoseHostOrPortEndsAFullFieldMayBeCutAndIsLeftOut) {
    // Comment lines hold 60 characters: what was typed or imported past them is gone, so a URL
    // whose host runs to the end of a full line may be the start of a longer one.
    auto fill = [](std::string text, std::size_t width) {
        return std::string(width - text.size(), '-') + " " + text;
    };
    struct Case {
        std::string comment;
        std::string phone;
        std::vector<std::string> urls;
    } cases[] = {
        {fill("telnet://bbs.example.org", 59), "", {}},
        {fill("telnet://bbs.example.org:2323", 59), "", {}},
        {fill("telnet://bbs.example.org.", 59), "", {}},
        // Not full, or something after the host: the address is whole.
        {fill("telnet://bbs.example.org", 58), "", {"telnet://bbs.example.org:23"}},
        {fill("telnet://bbs.example.org ", 59), "", {"telnet://bbs.example.org:23"}},
        {fill("http://bbs.example.org/pa", 59), "", {"http://bbs.example.org/pa"}},
        {fill("ssh://bbs.example.org:22 ok", 59), "", {"ssh://bbs.example.org:22"}},
        // The Number's bare host fills its 13 characters as often as not, and is taken.
        {"", "bbs.zeta.test", {"telnet://bbs.zeta.test:23"}},
        {"", "192.0.2.44:23", {"telnet://192.0.2.44:23"}},
    };
    for (const Case& c : cases) {
        ListingEntry entry;
        entry.comments[1] = c.comment;
        entry.phone = c.phone;
        // Guards the table itself: a longer comment would lose its end in the record, and the case
        // would no longer test the ending it was written for.
        ASSERT_LE(c.comment.size(), kCommentWidth);
        EXPECT_EQ(Urls(FindInternetAddresses(entry)), c.urls) << c.comment << c.phone;
        const ListingRecord record = EncodeEntry(entry);
        // Both forms must apply the full-field rule alike.
        EXPECT_EQ(FindInternetAddresses(record), FindInternetAddresses(entry)) << c.comment;
    }
}

TEST(DefaultPort, OfEachScheme) {
    EXPECT_EQ(DefaultPort("telnet"), 23);
    EXPECT_EQ(DefaultPort("ssh"), 22);
    EXPECT_EQ(DefaultPort("rlogin"), 513);
    EXPECT_EQ(DefaultPort("http"), 80);
    EXPECT_EQ(DefaultPort("https"), 443);
    // 0 stands for a scheme that has no known port. It cannot be confused with a written port, as
    // ":0" is refused in the first table.
    EXPECT_EQ(DefaultPort("ftp"), 0);
}

} // namespace
