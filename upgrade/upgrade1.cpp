// UPGRADE1: converts a version 1.0 or 1.1 listing (449-byte records) into the current format.
#include "platform/files.h"
#include "platform/standard_options.h"
#include "upgrade/upgrade_listing.h"

namespace {

// Runs the shared upgrade dialogue with the texts and record layout of the 1.x listings, after the
// standard options have had their chance to end the program.
constexpr std::string_view kUsage =
    "Usage: upgrade1\n"
    "Converts a QUILLARD.BBS of versions 1.0 and 1.1 (449-byte records) into the\n"
    "current format. It asks whether to convert and for the directory of the\n"
    "listing, then writes the new listing and keeps the old one as quillard.old. A\n"
    "listing that is already in the current format is not changed. See upgrade1(1).\n";

} // namespace

int main(int argc, char** argv) {
    // Tests whether there is a status, not its value, so a status of 0 also returns before the
    // dialogue starts.
    if (auto status = AnswerHelpOrVersion(argc, argv, {"upgrade1", "3.30", kUsage})) return *status;
    return dos::RunMain([] {
        return RunUpgrade({"       QUILLARD : QUILLARD.BBS upgrade program, version 1.X to 3.3",
                           "Update your old (version 1.0, 1.1) QUILLARD.BBS file? (y/n): "},
                          kListingV1);
    });
}
