// JSON: the listing as a JSON array for the sysop's own scripts and pages, one object an entry
// with fixed keys, strings in UTF-8. Every byte of a text but its trailing blanks is kept, so the
// file reads back as the listing field for field, and any byte the listing holds still gives
// valid JSON. The internet
// addresses found in an entry's texts follow its fields, for scripts that call or link them, each
// with what VERIFY last learnt of it when it has called it.
#include "listing/addresses.h"
#include "listing/listing.h"
#include "tools/tool.h"
#include "tools/verify_results.h"
#include "tools/web_listing.h"

namespace {

// The entry's internet addresses as the finder gives them, the port filled with the scheme's
// default where none is written.
void Addresses(std::string& out, const ListingRecord& record, const VerifyResults& checked) {
    out += ",\"addresses\":[";
    bool first = true;
    for (const InternetAddress& address : FindInternetAddresses(record)) {
        out += first ? "{\"scheme\":" : ",{\"scheme\":";
        AppendJsonString(out, address.Scheme);
        out += ",\"host\":";
        AppendJsonString(out, address.Host);
        out += ",\"port\":";
        out += std::to_string(address.Port);
        out += ",\"url\":";
        AppendJsonString(out, address.Url);
        if (const VerifyResult* result = FindVerifyResult(checked, record, address)) {
            out += ",\"status\":";
            AppendJsonString(out, LastAnswerText(*result));
            out += ",\"lastTried\":";
            AppendJsonString(out, FormatVerifyTime(result->LastTried));
            out += ",\"lastAnswered\":";
            if (result->LastAnswered) {
                AppendJsonString(out, FormatVerifyTime(result->LastAnswered));
            } else {
                out += "null";
            }
        }
        out += '}';
        first = false;
    }
    out += ']';
}

void Entry(std::string& out, const ListingRecord& record, bool first,
           const VerifyResults& checked) {
    using namespace entry_offset;
    auto text = [&](std::string_view key, std::size_t offset, std::size_t capacity) {
        out += ",\"";
        out += key;
        out += "\":";
        AppendJsonString(out, WebText(record, offset, capacity));
    };
    out += first ? "\n{\"number\":" : ",\n{\"number\":";
    out += std::to_string(RecordNumber(record));
    text("name", kName, kNameWidth);
    text("phone", kPhone, kPhoneWidth);
    text("location", kLocation, kLocationWidth);
    text("sysop", kSysop, kSysopWidth);
    text("software", kSoftware, kSoftwareWidth);
    text("baud", kBaudRates, kBaudWidth);
    text("hours", kHours, kHoursWidth);
    text("networks", kNetworks, kNetworksWidth);
    out += ",\"comments\":[";
    AppendJsonString(out, WebText(record, kComment1, kCommentWidth));
    out += ',';
    AppendJsonString(out, WebText(record, kComment2, kCommentWidth));
    out += ',';
    AppendJsonString(out, WebText(record, kComment3, kCommentWidth));
    out += ']';
    text("poster", kPoster, kPosterWidth);
    Addresses(out, record, checked);
    out += '}';
}

} // namespace

int WriteJsonListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                     const std::string& fileName) {
    const VerifyResults checked = ReadVerifyResults(dataDirectory);
    WebForm form{
        .title = "CREATING BBS LISTING JSON FILE",
        .madeText = "JSON File",
        .begin = [](std::string& out, long) { out += '['; },
        .entry = [&](std::string& out, const ListingRecord& record,
                     long before) { Entry(out, record, before == 0, checked); },
        .end = [](std::string& out) { out += "\n]\n"; },
    };
    return WriteWebListing(dataDirectory, criteria, listAll, fileName, form);
}

namespace {

int RunJson(const ToolRun& run) {
    ListingSelection selection = ReadSearchCriteria(run.SearchFileName);
    return WriteJsonListing(run.DataDirectory, selection.Criteria, selection.ListAll, run.TextName);
}

} // namespace

extern const ToolCommand kJsonCommand{"JSON", 10, ToolNeeds::Listing, RunJson, true};
