// The eleven-line block of one entry in the detailed text listings of the door and the tool.
#include "listing/listing.h"

namespace {
std::string Fit(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}
} // namespace

void WriteDetailedEntryBlock(dos::TextWriter& out, const ListingEntry& entry) {
    out.WriteLine("BBS Name  : " + Fit(entry.name, 30) + " Number    : " + Fit(entry.phone, 13));
    out.WriteLine("Location  : " + Fit(entry.location, 30));
    out.WriteLine("Sysop     : " + Fit(entry.sysop, 30) +
                  " Software  : " + Fit(entry.software, 30));
    out.WriteLine("Baudrates : " + Fit(entry.baudRates, 30) +
                  " Hours     : " + Fit(entry.hours, 20));
    out.WriteLine("Networks  : " + Fit(entry.networks, 60));
    out.WriteLine("Comments  :");
    for (const std::string& comment : entry.comments) out.WriteLine(Fit(comment, 60));
    out.WriteLine(";");
    out.WriteLine(";");
}
