// VERIFY: calls every internet address of the listing's entries (or of those a search file
// selects) and tells which BBSes still answer; what it learns is kept in QUILLARD.VFY. It never
// changes the listing and never logs in: nothing is sent but the refusal of telnet options.
// Callers choose these addresses, so those leading into the sysop's own network are skipped
// unless /A says otherwise. /D= lists from the kept results the entries silent that many days,
// without calling anyone.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "listing/addresses.h"
#include "listing/listing.h"
#include "platform/console.h"
#include "platform/network.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"
#include "tools/verify_results.h"

namespace {

constexpr std::string_view kVerifyUsage =
    "QUILLKIT VERIFY <search file> /T=<seconds> /C=<at once> /A /D=<days>";

struct VerifyOptions {
    std::string SearchFileName; // empty: every entry
    std::chrono::milliseconds TimeLimit{10'000};
    int AtOnce = 16;
    bool AllowLocal = false;
    std::optional<int> SilentDays;
};

// One address of one entry, as the table and the results file know it.
struct Checked {
    int Number = 0;
    std::string Name;
    std::string NameKey;
    std::string Address; // "scheme://host:port"
    InternetAddress Found;
    std::size_t Probe = 0; // index of its call: entries that share an address share the call
};

// A number written with digits. from_chars takes "nan" and "inf" too: a NaN passes every range
// check, and cast to an integer it is undefined.
std::optional<double> Decimal(std::string_view text) {
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A whole number from `low` to `high`. The range is checked before the cast: a double past the
// range of int, cast to it, is undefined ("/C=99999999999" typed by mistake).
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    const auto value = Decimal(text);
    if (!value || *value < low || *value > high || *value != std::floor(*value)) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// The options of the command line; nullopt, with the reason shown, for one out of range.
std::optional<VerifyOptions> ReadVerifyOptions(const ToolRun& run) {
    VerifyOptions options;
    for (const std::string& parameter : run.Parameters) {
        const bool option = parameter.size() >= 2 && (parameter[0] == '/' || parameter[0] == '-') &&
                            (parameter.size() == 2 || parameter[2] == '=');
        if (!option && options.SearchFileName.empty()) options.SearchFileName = parameter;
    }
    auto refuse = [](std::string_view why) {
        ShowFailure(std::string(why) + " (" + std::string(kVerifyUsage) + ")");
        return std::nullopt;
    };
    if (auto value = ToolOption(run, 'T')) {
        auto seconds = Decimal(*value);
        if (!seconds || *seconds < 0.1 || *seconds > 600) {
            return refuse("/T= takes a time limit of 0.1 to 600 seconds");
        }
        options.TimeLimit = std::chrono::milliseconds(static_cast<long>(*seconds * 1000 + 0.5));
    }
    if (auto value = ToolOption(run, 'C')) {
        auto count = WholeNumber(*value, 1, 256);
        if (!count) return refuse("/C= takes 1 to 256 calls at once");
        options.AtOnce = *count;
    }
    if (auto value = ToolOption(run, 'D')) {
        auto days = WholeNumber(*value, 1, 36500);
        if (!days) return refuse("/D= takes 1 to 36500 days");
        options.SilentDays = *days;
    }
    options.AllowLocal = ToolOption(run, 'A').has_value();
    return options;
}

net::Greeting GreetingOf(std::string_view scheme) {
    if (scheme == "telnet") return net::Greeting::Telnet;
    if (scheme == "ssh") return net::Greeting::Ssh;
    // rlogin and the web speak only after the caller, and VERIFY sends nothing.
    return net::Greeting::Connection;
}

std::string_view OutcomeText(net::Outcome outcome) {
    switch (outcome) {
    case net::Outcome::Answered: return "answered";
    case net::Outcome::Refused: return "refused";
    case net::Outcome::NoAnswer: return "no answer";
    case net::Outcome::NoSuchHost: return "no such host";
    case net::Outcome::Skipped: return "skipped";
    }
    return "no answer";
}

// An entry's text on the screen: its control bytes left out.
std::string Shown(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) out += c;
    }
    return out;
}

struct ListingAddresses {
    std::vector<Checked> selected;
    std::set<std::pair<std::string, std::string>> present; // every entry's, for pruning
};

ListingAddresses ReadAddresses(dos::RecordFile& listing, const ListingSelection& selection) {
    ListingAddresses found;
    const int active = ActiveSwitchCount(selection.Criteria);
    ListingEntry entry;
    while (!listing.Eof()) {
        ReadEntry(listing, entry);
        const auto addresses = FindInternetAddresses(entry);
        if (addresses.empty()) continue;
        const std::string key = NameKey(entry.name);
        const bool chosen =
            selection.ListAll || MatchesCriteria(entry, selection.Criteria, active, UpperAsciiText);
        for (const InternetAddress& address : addresses) {
            found.present.emplace(key, VerifyAddressKey(address));
            if (chosen) {
                found.selected.push_back(
                    {entry.number, entry.name, key, VerifyAddressKey(address), address});
            }
        }
    }
    return found;
}

VerifyTime Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void ShowRow(std::string_view number, std::string_view name, std::string_view what,
             std::string_view address) {
    std::string line;
    AppendRightAlignCompact(line, number, 6);
    AppendPadRight(line, Shown(name), 25);
    AppendPadRight(line, what, 13);
    line += address;
    console::WriteLine(line);
}

void ShowProgress(std::size_t done, std::size_t total, std::size_t answered) {
    console::GotoXY(1, console::WhereY());
    console::Draw("Called " + std::to_string(done) + " of " + std::to_string(total) +
                  " addresses, " + std::to_string(answered) + " answered");
    console::ClearToEndOfLine();
    console::Flush();
}

int CheckAddresses(const ToolRun& run, const VerifyOptions& options,
                   const ListingAddresses& found) {
    // One call for each address and greeting, however many entries carry it.
    std::vector<net::Probe> probes;
    std::map<std::string, std::size_t> probeOf;
    std::vector<Checked> checked = found.selected;
    for (Checked& one : checked) {
        auto [at, fresh] = probeOf.emplace(one.Address, probes.size());
        if (fresh) {
            probes.push_back({one.Found.Host, one.Found.Port, GreetingOf(one.Found.Scheme)});
        }
        one.Probe = at->second;
    }

    std::set<std::string_view> entries;
    for (const Checked& one : checked) entries.insert(one.NameKey);
    console::WriteLine(">>> Calling " + std::to_string(probes.size()) + " addresses of " +
                       std::to_string(entries.size()) + " entries, " +
                       std::to_string(options.AtOnce) + " at once...");
    net::ProbeSettings settings;
    settings.TimeLimit = options.TimeLimit;
    settings.AtOnce = options.AtOnce;
    settings.AllowLocal = options.AllowLocal;
    settings.BannerComplete = [](std::string_view banner) {
        return FirstVisibleLine(banner, true).has_value();
    };
    std::size_t done = 0, answered = 0;
    const bool progress = console::IsTerminal() && !probes.empty();
    if (progress) {
        ShowProgress(0, probes.size(), 0);
        settings.Finished = [&](std::size_t, const net::ProbeResult& result) {
            ++done;
            if (result.Result == net::Outcome::Answered) ++answered;
            ShowProgress(done, probes.size(), answered);
        };
    }
    const auto results = net::ProbeAll(probes, settings);
    if (progress) {
        console::GotoXY(1, console::WhereY());
        console::ClearToEndOfLine();
    }

    // Kept results: read again now, so a run in the meantime loses as little as can be; those
    // of entries and addresses no longer in the listing go.
    const VerifyTime now = Now();
    VerifyResults kept = ReadVerifyResults(run.DataDirectory);
    std::erase_if(kept, [&](const auto& item) { return !found.present.contains(item.first); });
    std::map<std::string_view, int> counts;
    console::SetForeground(14);
    ShowRow("No.", "BBS name", "outcome", "address");
    console::SetForeground(15);
    for (const Checked& one : checked) {
        const net::ProbeResult& result = results[one.Probe];
        const std::string_view outcome = OutcomeText(result.Result);
        ++counts[outcome];
        ShowRow(std::to_string(one.Number), one.Name, outcome, one.Address);
        if (result.Result == net::Outcome::Skipped) continue; // not a try
        VerifyResult& record = kept[{one.NameKey, one.Address}];
        record.NameKey = one.NameKey;
        record.Address = one.Address;
        RecordTry(record, outcome, FirstVisibleLine(result.Banner, false).value_or(""), now);
    }
    WriteVerifyResults(run.DataDirectory, kept);

    std::string summary = std::to_string(checked.size()) + " addresses:";
    for (auto outcome : {net::Outcome::Answered, net::Outcome::Refused, net::Outcome::NoAnswer,
                         net::Outcome::NoSuchHost, net::Outcome::Skipped}) {
        const auto text = OutcomeText(outcome);
        summary += " " + std::to_string(counts[text]) + " " + std::string(text) +
                   (outcome == net::Outcome::Skipped ? "." : ",");
    }
    console::SetForeground(11);
    console::WriteLine();
    console::WriteLine(summary);
    if (counts["skipped"] > 0 && !options.AllowLocal) {
        console::WriteLine(
            "Skipped: addresses of the local network or this machine (/A calls them).");
    }
    console::WriteLine("** The results are kept in " + std::string(kVerifyResultsName) + ".");
    return kToolDone;
}

// The entries whose every address has been silent for the days given, from the kept results.
int ListSilentEntries(const ToolRun& run, int days, const ListingAddresses& found) {
    const VerifyResults kept = ReadVerifyResults(run.DataDirectory);
    const VerifyTime limit = Now() - static_cast<VerifyTime>(days) * 86'400;
    struct Silent {
        int Number;
        std::string Name;
        VerifyTime Since = 0;
        bool Tried = false;
    };
    std::vector<Silent> entries; // in listing order, one per entry
    std::string lastKey;
    for (const Checked& one : found.selected) {
        if (entries.empty() || one.NameKey != lastKey) {
            entries.push_back({one.Number, one.Name});
            lastKey = one.NameKey;
        }
        auto result = kept.find({one.NameKey, one.Address});
        if (result == kept.end()) continue;
        Silent& entry = entries.back();
        entry.Tried = true;
        entry.Since = std::max(entry.Since, SilentSince(result->second));
    }
    std::erase_if(entries, [&](const Silent& e) { return !e.Tried || e.Since > limit; });
    console::WriteLine(">>> Entries with no answer for " + std::to_string(days) +
                       (days == 1 ? " day:" : " days:"));
    console::SetForeground(15);
    for (const Silent& entry : entries) {
        ShowRow(std::to_string(entry.Number), entry.Name, "",
                "no answer since " + FormatVerifyDate(entry.Since));
    }
    console::SetForeground(11);
    console::WriteLine();
    console::WriteLine(std::to_string(entries.size()) +
                       (entries.size() == 1 ? " entry" : " entries") +
                       " to look at; VERIFY changes nothing in the listing.");
    return kToolDone;
}

int RunVerify(const ToolRun& run) {
    ShowToolHeader();
    ShowCommandTitle("VERIFYING THE BBS ADDRESSES");
    auto options = ReadVerifyOptions(run);
    if (!options) return kToolRefused;
    const ListingSelection selection = options->SearchFileName.empty()
                                           ? ListingSelection{}
                                           : ReadSearchCriteria(options->SearchFileName);
    auto listing = OpenListingToRead(run.DataDirectory);
    if (!listing) return kToolFileNotFound;
    const ListingAddresses found = ReadAddresses(*listing, selection);
    listing->Close();
    if (options->SilentDays) return ListSilentEntries(run, *options->SilentDays, found);
    // Checked before the first call, not at the end: a night of calls would be lost to a
    // results file that cannot be written.
    dos::CheckWritableDataDirectory(run.DataDirectory, "VERIFY keeps its results there");
    return CheckAddresses(run, *options, found);
}

} // namespace

extern const ToolCommand kVerifyCommand{"VERIFY", 12, ToolNeeds::Listing, RunVerify};
