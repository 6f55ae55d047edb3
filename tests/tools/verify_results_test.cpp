/*
 * Checks the stored results of trying board addresses: one result to a line and back, the whole
 * file, the bookkeeping of repeated tries, and the picking of a banner's first readable line. A
 * line holds seven fields split by tabs, in the order key, address, first tried, last tried, last
 * answered, outcome, banner. The reader is strict about each line but tolerant of the file, so one
 * damaged line costs that line alone. Sample supplies a valid result that the tests then vary.
 */
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "tools/verify_results.h"

namespace {

using namespace std::string_literals;

constexpr VerifyTime kJan2 = 1798848000; // 2027-01-02T00:00:00Z

// The key may have at most 30 characters: it is padded to that width, and a longer one would make
// the unsigned subtraction wrap. The times are 40 days before kJan2 and 3723 seconds (01:02:03)
// after it, which gives the dates in the expected line below.
VerifyResult Sample(std::string key, std::string banner) {
    VerifyResult result;
    result.NameKey = key + std::string(30 - key.size(), ' ');
    result.Address = "telnet://bbs.example.org:2323";
    result.FirstTried = kJan2 - 86400 * 40;
    result.LastTried = kJan2 + 3723;
    result.LastAnswered = kJan2;
    result.Outcome = "answered";
    result.Banner = std::move(banner);
    return result;
}

void ExpectSame(const VerifyResult& got, const VerifyResult& want) {
    EXPECT_EQ(got.NameKey, want.NameKey);
    EXPECT_EQ(got.Address, want.Address);
    EXPECT_EQ(got.FirstTried, want.FirstTried);
    EXPECT_EQ(got.LastTried, want.LastTried);
    EXPECT_EQ(got.LastAnswered, want.LastAnswered);
    EXPECT_EQ(got.Outcome, want.Outcome);
    EXPECT_EQ(got.Banner, want.Banner);
}

TEST(VerifyResults, LinesReadBackFieldForField) {
    const VerifyResult cases[] = {
        Sample("BIG APPLE BBS", "Welcome to the Big Apple"),
        // What a name may hold: tabs, line ends, the file's own marks, code page 437 letters.
        Sample("#1\tTAB\r\nCR%20LF \x82\x7f", "100% #1\tbanner \x9c"),
        Sample(std::string(30, 'Z'), std::string(60, '#')),
        Sample(" LEADING BLANK", ""),
        Sample("", "an entry without a name"),
    };
    // Tabs, line ends and "#" within a field must come out escaped, or they would split the line
    // or look like a comment. Six tabs therefore always mean seven fields.
    for (const VerifyResult& result : cases) {
        const std::string line = FormatVerifyLine(result);
        EXPECT_EQ(line.find_first_of("\r\n#"), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        auto back = ParseVerifyLine(line);
        ASSERT_TRUE(back) << line;
        ExpectSame(*back, result);
    }
    // A LastAnswered of 0 stands for never and is written as "-". The key's padding is not
    // written, yet reading restores it to 30 characters; the empty banner leaves the line ending
    // in a tab.
    VerifyResult never = Sample("SILENT BBS", "");
    never.LastAnswered = 0;
    never.Outcome = "no such host";
    EXPECT_EQ(FormatVerifyLine(never),
              "SILENT BBS\ttelnet://bbs.example.org:2323\t2026-11-23T00:00:00Z\t"
              "2027-01-02T01:02:03Z\t-\tno such host\t");
    ExpectSame(*ParseVerifyLine(FormatVerifyLine(never)), never);
}

TEST(VerifyResults, LinesThatAreNotWholeAndOursAreLeftOut) {
    const std::string good = FormatVerifyLine(Sample("GOOD BBS", "hi"));
    // The unchanged line must parse first; otherwise the refusals below would prove nothing about
    // the single field changed in each.
    ASSERT_TRUE(ParseVerifyLine(good));
    auto with = [&](int field, const std::string& value) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t end; (end = good.find('\t', start)) != std::string::npos; start = end + 1)
            fields.push_back(good.substr(start, end - start));
        // The loop stops at the last tab, so the banner after it is added here.
        fields.push_back(good.substr(start));
        fields[field] = value;
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
        return line;
    };
    // Limits are passed by just one: 31 characters for a key of 30, 61 for a banner of 60. A "-"
    // is refused as the last try, though it is valid as the last answer.
    const std::string bad[] = {
        "",
        "# QUILLKIT VERIFY: a comment",
        good.substr(0, good.rfind('\t')), // a field short
        good + "\textra",
        with(0, std::string(31, 'K')),
        with(0, "BAD%2"),
        with(0, "BAD%G1"),
        with(0, "RAW\x01"
                "CONTROL"),
        with(1, ""),
        with(1, "telnet://has blank:23"),
        with(1, "no-scheme-at-all"),
        with(2, "2027-01-02"),
        with(2, "2027-02-30T00:00:00Z"),
        with(3, "2027-01-02T24:00:00Z"),
        with(3, "-"),
        with(4, "never"),
        with(5, "ANSWERED"),
        with(5, "skipped"),
        with(6, std::string(61, 'b')),
    };
    for (const std::string& line : bad) EXPECT_FALSE(ParseVerifyLine(line)) << line;
}

TEST(VerifyResults, FileIsWrittenWholeAndReadBack) {
    ScratchDir dir;
    EXPECT_TRUE(ReadVerifyResults(dir.Path()).empty());
    VerifyResults results;
    for (const VerifyResult& result : {Sample("ONE", "a"), Sample("TWO", "b")}) {
        // The map key joins name key and address. Both samples share one address, so the name
        // alone keeps them apart.
        results[{result.NameKey, result.Address}] = result;
    }
    WriteVerifyResults(dir.Path(), results);
    // A damaged line among them is left out; the others still count.
    dir.Write(std::string(kVerifyResultsName),
              dir.Read(std::string(kVerifyResultsName)) + "GARBAGE\tLINE\r\n\xff\xfe\r\n");
    VerifyResults back = ReadVerifyResults(dir.Path());
    // An assertion that stops the test, because begin() is dereferenced next. The count also shows
    // that the "#" heading is not taken for a result.
    ASSERT_EQ(back.size(), 2u);
    ExpectSame(back.begin()->second, results.begin()->second);
    EXPECT_EQ(dir.Read(std::string(kVerifyResultsName)).substr(0, 18), "# QUILLKIT VERIFY:");
}

// Until there has been an answer, "no answer since" counts from the first try, 31 days before
// kJan2. Afterwards it counts from the last answer, so the refusal five days later still reports
// 2027-01-02.
TEST(VerifyResults, TriesKeepTheFirstDateAndTheLastAnswer) {
    VerifyResult result;
    RecordTry(result, "no answer", "", kJan2 - 86400 * 31);
    EXPECT_EQ(LastAnswerText(result), "no answer since 2026-12-02");
    RecordTry(result, "answered", "Welcome", kJan2);
    EXPECT_EQ(LastAnswerText(result), "answered 2027-01-02");
    RecordTry(result, "refused", "", kJan2 + 86400 * 5);
    EXPECT_EQ(result.FirstTried, kJan2 - 86400 * 31);
    EXPECT_EQ(result.LastTried, kJan2 + 86400 * 5);
    EXPECT_EQ(result.Outcome, "refused");
    EXPECT_EQ(result.Banner, "Welcome"); // the last banner stays
    EXPECT_EQ(LastAnswerText(result), "no answer since 2027-01-02");
}

TEST(VerifyResults, TheFirstVisibleLineOfABanner) {
    // With true a line counts once it has ended or filled 60 characters, hence the 70 x's pass
    // without a line end; with false the text received so far is enough. Escape sequences and
    // control characters are dropped, and lines with nothing visible are skipped. The s suffix
    // keeps the text after the zero byte, and the split literals stop "b", "c" and "d" from being
    // read as hex digits.
    const struct {
        std::string banner;
        std::optional<std::string> whole, sofar;
    } cases[] = {
        {"Welcome\r\n", "Welcome", "Welcome"},
        {"\x1b[2J\x1b[1;33m\r\n  \r\n\tHello there  \x1b[0m\r\nlogin:", "Hello there",
         "Hello there"},
        {"no line end yet", std::nullopt, "no line end yet"},
        {"\x1b[31m\x1b(B\x07\r\n", std::nullopt, std::nullopt},
        {std::string(70, 'x'), std::string(60, 'x'), std::string(60, 'x')},
        {"a\x00"
         "b\x7f"
         "c\x1b"
         "d\n"s,
         "abc", "abc"}, // ESC d is a sequence of its own
        {"Caf\x82\r\n", "Caf\x82", "Caf\x82"},
        {"\x1b[", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstVisibleLine(c.banner, true), c.whole) << c.banner;
        EXPECT_EQ(FirstVisibleLine(c.banner, false), c.sofar) << c.banner;
    }
}

} // namespace
