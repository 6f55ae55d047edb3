// UPGRADE2: converts a version 2.0 listing (450-byte records) into the current format.
#include "platform/files.h"
#include "upgrade/upgrade_listing.h"

int main() {
    return dos::RunMain([] {
        return RunUpgrade({"       QUILLARD : QUILLARD.BBS upgrade program, version 2.0 to 3.3",
                           "Update your old (version 2.0) QUILLARD.BBS file? (y/n): "},
                          kListingV2);
    });
}
