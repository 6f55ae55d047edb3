// UPGRADE2: converts a version 2.0 listing (450-byte records) into the current format.
#include "platform/files.h"
#include "platform/standard_options.h"
#include "upgrade/upgrade_listing.h"

namespace {

// Runs the shared upgrade dialogue for 2.0 listings, unless a standard option has already settled
// the exit status.
constexpr std::string_view kUsage =
    "Usage: upgrade2\n"
    "Converts a QUILLARD.BBS of version 2.0 (450-byte records) into the current\n"
    "format. It asks whether to convert and for the directory of the listing, then\n"
    "writes the new listing and keeps the old one as quillard.old. A listing that\n"
    "is already in the current format is not changed. See upgrade2(1).\n";

} // namespace

int main(int argc, char** argv) {
    if (auto status = AnswerHelpOrVersion(argc, argv, {"upgrade2", "3.30", kUsage})) return *status;
    return dos::RunMain([] {
        // The layout must match the question asked: kListingV2 has a 13-character phone field, one
        // more than kListingV1, so with the wrong one the fields behind the phone would be read
        // one byte off.
        return RunUpgrade({"       QUILLARD : QUILLARD.BBS upgrade program, version 2.0 to 3.3",
                           "Update your old (version 2.0) QUILLARD.BBS file? (y/n): "},
                          kListingV2);
    });
}
