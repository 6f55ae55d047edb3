// JSON: the listing as a JSON array for the sysop's own scripts and pages, one object an entry
// with fixed keys, strings in UTF-8. Every byte of a text is kept, so the file reads back as the
// listing field for field, and any byte the listing holds still gives valid JSON.
#include "listing/listing.h"
#include "tools/tool.h"
#include "tools/web_listing.h"

namespace {

void Entry(std::string& out, const ListingRecord& record, bool first) {
    using namespace entry_offset;
    auto text = [&](std::string_view key, std::size_t offset, std::size_t capacity) {
        out += ",\"";
        out += key;
        out += "\":";
        AppendJsonString(out, TextView(record.data() + offset, capacity));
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
    AppendJsonString(out, TextView(record.data() + kComment1, kCommentWidth));
    out += ',';
    AppendJsonString(out, TextView(record.data() + kComment2, kCommentWidth));
    out += ',';
    AppendJsonString(out, TextView(record.data() + kComment3, kCommentWidth));
    out += ']';
    text("poster", kPoster, kPosterWidth);
    out += '}';
}

} // namespace

int WriteJsonListing(const std::string& dataDirectory, const SearchCriteria& criteria, bool listAll,
                     const std::string& fileName) {
    WebForm form{
        .title = "CREATING BBS LISTING JSON FILE",
        .madeText = "JSON File",
        .begin = [](std::string& out, long) { out += '['; },
        .entry = [](std::string& out, const ListingRecord& record,
                    long before) { Entry(out, record, before == 0); },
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

extern const ToolCommand kJsonCommand{"JSON", 10, ToolNeeds::Listing, RunJson};
