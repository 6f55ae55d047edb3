// The results file of VERIFY: its lines, its reading (outside bytes: a sysop may edit it, a disk
// may damage it, so a line that is not whole and ours is left out, never guessed at) and its
// writing through a temporary file renamed into place.
#include "tools/verify_results.h"

#include <chrono>
#include <cstdio>

#include "listing/listing.h"
#include "platform/files.h"

namespace {

// A tab can split the fields because none holds a raw one: the key and banner escape it as %09,
// and an address with a blank or control byte is refused on reading.
constexpr char kSeparator = '\t';
constexpr std::string_view kNever = "-";
// The first entry must stay "answered": RecordTry and LastAnswerText test for success by index 0.
// A line whose outcome is not in this list is dropped on reading, so changing a text here loses
// the kept results that bear the old one.
constexpr std::string_view kOutcomes[] = {"answered", "refused", "no answer", "no such host"};
// Read back, this line has no tab and so counts as one field, which ParseVerifyLine refuses; no
// special case for comments is needed.
constexpr std::string_view kHeading =
    "# QUILLKIT VERIFY: name key, address, first tried, last tried, last answered, outcome, "
    "banner";

// Takes an unsigned char because a plain char may be signed, and a byte such as 0xE9 would then
// count as below 32. Bytes from 128 up are not escaped. "%" is escaped to keep decoding
// unambiguous, and "#" so that a key starting with it cannot look like a comment line.
bool Escaped(unsigned char c) {
    return c < 32 || c == 127 || c == '%' || c == '#';
}

// "50% #1" becomes "50%25 %231"; Unescaped turns it back.
void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (Escaped(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

// Small letters are taken too, though AppendEscaped writes capitals only. -1 marks a character
// that is no hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict inverse of AppendEscaped: a raw byte that should have been escaped, a cut-off "%4" or a
// bad digit refuses the whole text. The limit counts decoded bytes, so "%25" uses up one, not
// three.
std::optional<std::string> Unescaped(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte != '%') {
            if (Escaped(byte)) return std::nullopt;
            out += text[at];
        } else {
            if (at + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[at + 1]), low = HexValue(text[at + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            at += 2;
        }
        if (out.size() > limit) return std::nullopt;
    }
    return out;
}

// Printable ASCII without blanks: what a checked address is made of.
bool PlainAddress(std::string_view text) {
    if (text.empty() || text.size() > 300 || text.find("://") == std::string_view::npos) {
        return false;
    }
    for (char c : text) {
        // Bytes from 128 up fail on either kind of char: signed they are negative and so below the
        // blank, unsigned they lie above "~".
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::string TrimmedKey(std::string_view key) {
    const std::size_t end = key.find_last_not_of(' ');
    return std::string(key.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

} // namespace

std::string FormatVerifyTime(VerifyTime time) {
    using namespace std::chrono;
    const sys_seconds at{seconds{time}};
    // Rounding down to the day leaves a time of day from 0 to 86399 seconds: 86461 gives day 1 and
    // 61 seconds, "1970-01-02T00:01:01Z".
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss clock{at - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return text;
}

std::string FormatVerifyDate(VerifyTime time) {
    return FormatVerifyTime(time).substr(0, 10);
}

std::optional<VerifyTime> ParseVerifyTime(std::string_view text) {
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size()) return std::nullopt;
    // The shape is checked before any number is read, so number() below meets digits only and
    // needs no checks of its own.
    for (std::size_t at = 0; at < kShape.size(); ++at) {
        const bool digit = text[at] >= '0' && text[at] <= '9';
        if (kShape[at] == 'd' ? !digit : text[at] != kShape[at]) return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    using namespace std::chrono;
    const year_month_day date{year{number(0, 4)}, month{unsigned(number(5, 2))},
                              day{unsigned(number(8, 2))}};
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // The calendar check refuses dates such as February 30, which have the right shape. A leap
    // second written as :60 is refused as well.
    if (!date.ok() || date.year() < year{1970} || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const auto at = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
    return at.time_since_epoch().count();
}

std::string FormatVerifyLine(const VerifyResult& result) {
    std::string line;
    AppendEscaped(line, TrimmedKey(result.NameKey));
    line += kSeparator;
    line += result.Address;
    line += kSeparator;
    line += FormatVerifyTime(result.FirstTried);
    line += kSeparator;
    line += FormatVerifyTime(result.LastTried);
    line += kSeparator;
    // 0 means never, so it is written as "-" and not as a date in 1970; ParseVerifyLine turns "-"
    // back into 0.
    line += result.LastAnswered ? FormatVerifyTime(result.LastAnswered) : std::string(kNever);
    line += kSeparator;
    line += result.Outcome;
    line += kSeparator;
    AppendEscaped(line, result.Banner);
    return line;
}

std::optional<VerifyResult> ParseVerifyLine(std::string_view line) {
    std::string_view fields[7];
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t end = line.find(kSeparator, start);
        // Tested before the store, so an eighth field cannot be written past the array. The loop
        // breaks before counting the last field, hence the count + 1 below.
        if (count == std::size(fields)) return std::nullopt; // a field too many
        fields[count] = line.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (count + 1 != std::size(fields)) return std::nullopt;

    VerifyResult result;
    auto key = Unescaped(fields[0], 30);
    auto banner = Unescaped(fields[6], kBannerLineWidth);
    auto first = ParseVerifyTime(fields[2]);
    auto last = ParseVerifyTime(fields[3]);
    auto answered = fields[4] == kNever ? std::optional<VerifyTime>(0) : ParseVerifyTime(fields[4]);
    // An empty key is a name of blanks (or none), which a damaged listing may hold.
    if (!key || !banner || !first || !last || !answered || !PlainAddress(fields[1])) {
        return std::nullopt;
    }
    bool known = false;
    for (std::string_view outcome : kOutcomes) known = known || fields[5] == outcome;
    if (!known) return std::nullopt;
    result.NameKey = *key;
    // Puts back the blanks that FormatVerifyLine trimmed, since FindVerifyResult looks up the
    // padded key. The limit of 30 above means this only ever lengthens the key.
    result.NameKey.resize(30, ' ');
    result.Address = fields[1];
    result.FirstTried = *first;
    result.LastTried = *last;
    result.LastAnswered = *answered;
    result.Outcome = fields[5];
    result.Banner = *banner;
    return result;
}

VerifyResults ReadVerifyResultsFile(const std::string& path) {
    VerifyResults results;
    auto reader = dos::TextReader::TryOpen(path);
    if (!reader) return results;
    std::string line;
    while (reader->ReadLine(line, 2048)) {
        if (auto result = ParseVerifyLine(line)) {
            auto key = std::make_pair(result->NameKey, result->Address);
            // When two lines share name key and address, the later one in the file wins. The map
            // key was copied out first because the result is moved from here.
            results.insert_or_assign(std::move(key), std::move(*result));
        }
    }
    reader->Close();
    return results;
}

VerifyResults ReadVerifyResults(const std::string& dataDirectory) {
    return ReadVerifyResultsFile(dos::JoinPath(dataDirectory, kVerifyResultsName));
}

void WriteVerifyResults(const std::string& dataDirectory, const VerifyResults& results) {
    dos::TextReplacement file(dos::JoinPath(dataDirectory, kVerifyResultsName));
    file.Writer().WriteLine(kHeading);
    for (const auto& [key, result] : results) file.Writer().WriteLine(FormatVerifyLine(result));
    // The commit must come last: it puts the finished file in the old one's place.
    file.Commit();
}

// Host names ignore case, so "BBS.Example.org" and "bbs.example.org" at port 23 share one result.
// Results must be stored under this same form, or FindVerifyResult misses them.
std::string VerifyAddressKey(const InternetAddress& address) {
    std::string host = address.Host;
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return address.Scheme + "://" + host + ":" + std::to_string(address.Port);
}

// The pointer leads into the map, so it is good only as long as the map keeps that element.
const VerifyResult* FindVerifyResult(const VerifyResults& results, const ListingRecord& record,
                                     const InternetAddress& address) {
    if (results.empty()) return nullptr;
    auto found = results.find({NameKey(RecordName(record)), VerifyAddressKey(address)});
    return found == results.end() ? nullptr : &found->second;
}

// A failed try changes only the last try's date and the outcome; the date and banner of an earlier
// answer stay. The first try's date is set once, while it is still 0.
void RecordTry(VerifyResult& result, std::string_view outcome, std::string_view bannerLine,
               VerifyTime now) {
    if (result.FirstTried == 0) result.FirstTried = now;
    result.LastTried = now;
    result.Outcome = outcome;
    if (outcome == kOutcomes[0]) {
        result.LastAnswered = now;
        result.Banner = bannerLine.substr(0, kBannerLineWidth);
    }
}

VerifyTime SilentSince(const VerifyResult& result) {
    return result.LastAnswered ? result.LastAnswered : result.FirstTried;
}

// Goes by the outcome, not by LastAnswered, which outlives later failures: answered on 2027-01-02
// and refused on 2027-01-05 gives "no answer since 2027-01-02".
std::string LastAnswerText(const VerifyResult& result) {
    if (result.Outcome == kOutcomes[0]) return "answered " + FormatVerifyDate(result.LastAnswered);
    return "no answer since " + FormatVerifyDate(SilentSince(result));
}

std::optional<std::string> FirstVisibleLine(std::string_view banner, bool whole) {
    std::string line;
    auto visible = [&]() -> std::optional<std::string> {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) return std::nullopt;
        const std::size_t last = line.find_last_not_of(' ');
        return line.substr(first, std::min(last + 1 - first, kBannerLineWidth));
    };
    for (std::size_t at = 0; at < banner.size(); ++at) {
        const auto byte = static_cast<unsigned char>(banner[at]);
        if (byte == 27) { // ESC [ parameters final, or ESC intermediates final
            const bool csi = at + 1 < banner.size() && banner[at + 1] == '[';
            // Moves to the first byte after the introducer; the loop below stops on the final
            // byte, which the for loop's own step then skips. In ESC [ 3 1 m H it stops on "m" and
            // goes on with "H". A sequence cut off by the end of the banner is swallowed.
            at += csi ? 2 : 1;
            auto inside = [&](char c) {
                return csi ? !(c >= '@' && c <= '~') : c >= ' ' && c <= '/';
            };
            while (at < banner.size() && inside(banner[at])) ++at;
            continue;
        }
        if (byte == '\r' || byte == '\n') {
            // A line of blanks or controls only is dropped and the search goes on; the second byte
            // of a CR LF pair likewise just ends an empty line.
            if (auto shown = visible()) return shown;
            line.clear();
            continue;
        }
        // A tab becomes one blank, so the words on either side of it do not run together; other
        // controls vanish.
        if (byte == '\t') {
            line += ' ';
        } else if (byte >= 32 && byte != 127) {
            line += banner[at];
        }
        // Leading blanks do not count towards the width. Once 60 characters follow them the rest
        // of the line cannot change the result, so it is returned even with `whole` set.
        if (line.find_first_not_of(' ') != std::string::npos &&
            line.size() - line.find_first_not_of(' ') >= kBannerLineWidth) {
            return visible();
        }
    }
    // The text left here had no line end, so more of it may still come; only a caller that does
    // not ask for whole lines gets it.
    if (whole) return std::nullopt;
    return visible();
}
