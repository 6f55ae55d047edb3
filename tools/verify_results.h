// What VERIFY learns about each address of each entry, kept in a text file of the data directory
// across runs: one line per entry and address, keyed by the entry's name key and the address, so
// that it survives RENUMBER. HTML and JSON read it to show each address's last answer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "listing/addresses.h"
#include "listing/records.h"

inline constexpr std::string_view kVerifyResultsName = "QUILLARD.VFY";
// The banner's first visible line is kept cut to this.
inline constexpr std::size_t kBannerLineWidth = 60;

// Seconds since 1970 in UTC; 0 is never.
using VerifyTime = std::int64_t;

struct VerifyResult {
    std::string NameKey; // NameKey of the entry's name: 30 characters
    std::string Address; // "scheme://host:port"
    VerifyTime FirstTried = 0;
    VerifyTime LastTried = 0;
    VerifyTime LastAnswered = 0;
    std::string Outcome; // "answered", "refused", "no answer", "no such host"
    std::string Banner;  // the first visible line of the banner, at most 60 characters
};

// By name key and address.
using VerifyResults = std::map<std::pair<std::string, std::string>, VerifyResult>;

// One line of the file, without its line end: fields split by tabs, the name key's trailing
// blanks left out, and in the name key and banner every byte below 32, 127, "%" and "#" as %XX.
std::string FormatVerifyLine(const VerifyResult& result);
// nullopt for a line that is not one of ours (a comment, a damaged or hand-made line).
std::optional<VerifyResult> ParseVerifyLine(std::string_view line);

// The file's lines that parse; none when there is no file.
VerifyResults ReadVerifyResultsFile(const std::string& path);
VerifyResults ReadVerifyResults(const std::string& dataDirectory);
// Writes the whole file new and renames it over the old one.
void WriteVerifyResults(const std::string& dataDirectory, const VerifyResults& results);

// How the file names an address: "scheme://host:port", the host in small letters.
std::string VerifyAddressKey(const InternetAddress& address);
// The kept result of one address of a stored entry; nullptr when VERIFY has not tried it.
const VerifyResult* FindVerifyResult(const VerifyResults& results, const ListingRecord& record,
                                     const InternetAddress& address);

// A probe's outcome into the kept result: the tries' dates, the answer's date and banner.
void RecordTry(VerifyResult& result, std::string_view outcome, std::string_view bannerLine,
               VerifyTime now);
// For the web page and JSON: "answered 2027-01-02" when the last try answered, else "no answer
// since" the last answer's date (or the first try's when it never answered).
std::string LastAnswerText(const VerifyResult& result);
// The date a result last answered, or the first try when it never did: since when it is silent.
VerifyTime SilentSince(const VerifyResult& result);

// The first line of a banner that shows something: ANSI sequences and control bytes left out,
// blanks trimmed, cut to 60 characters. nullopt while there is none; with `whole`, a line counts
// only once its line end came (or it filled the 60 characters).
std::optional<std::string> FirstVisibleLine(std::string_view banner, bool whole);

// "2027-01-02T10:00:00Z" and back; nullopt for anything else.
std::string FormatVerifyTime(VerifyTime time);
std::optional<VerifyTime> ParseVerifyTime(std::string_view text);
// The date part, "2027-01-02".
std::string FormatVerifyDate(VerifyTime time);
