// LISTING: the detailed text listing, three header lines and an eleven-line block per selected
// entry. An empty listing gives the headers alone rather than a failed read.
#include "listing/listing.h"
#include "platform/console.h"
#include "tools/tool.h"
#include "tools/tool_screen.h"

namespace {

void WriteListingHeader(dos::TextWriter& out) {
    out.WriteLine(";" + std::string(34, ' ') + "BBS Listing ");
    out.WriteLine(";Created by QUILLKIT.EXE, BBS Accessory Tools for QUILLARD v" +
                  std::string(kToolVersion) + std::string(kListingNotice));
    out.WriteLine(";");
}

} // namespace

int WriteDetailedListing(const std::string& dataDirectory, const SearchCriteria& criteria,
                         bool listAll, const std::string& outputName) {
    ShowToolHeader();
    ShowCommandTitle("CREATING DETAILED BBS LISTING");

    auto listing = OpenListingToRead(dataDirectory);
    if (!listing) return kToolFileNotFound;
    const bool toStandardOutput = outputName.empty() || outputName == kStandardOutputName;
    dos::TextWriter out =
        toStandardOutput ? dos::TextWriter::StandardOutput() : dos::TextWriter::Create(outputName);
    WriteListingHeader(out);
    int active = ActiveSwitchCount(criteria);
    // Stored records, never decoded: decoding every entry would cost as much as copying the
    // listing.
    ListingRecord record;
    while (!listing->Eof()) {
        listing->Read(record.data());
        if (listAll || RecordMatchesCriteria(record, criteria, active, UpperAsciiChar)) {
            // A bulletin the BBS shows to every caller as it is.
            MaskControlBytes(record);
            WriteDetailedEntryBlock(out, record);
        }
    }
    listing->Close();
    out.Close();
    console::WriteLine("** The Text File " + outputName + " has been created!");
    console::WriteLine();
    return kToolDone;
}

namespace {

int RunListing(const ToolRun& run) {
    ListingSelection selection = ReadSearchCriteria(run.SearchFileName);
    return WriteDetailedListing(run.DataDirectory, selection.Criteria, selection.ListAll,
                                run.TextName);
}

} // namespace

extern const ToolCommand kListingCommand{"LISTING", 3, ToolNeeds::Listing, RunListing, true};
