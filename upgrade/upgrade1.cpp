// UPGRADE1: converts a version 1.0 or 1.1 listing (449-byte records) into the current format.
#include "platform/files.h"
#include "upgrade/upgrade_listing.h"

int main() {
    return dos::RunMain([] {
        return RunUpgrade({"       QUILLARD : QUILLARD.BBS upgrade program, version 1.X to 3.3",
                           "Update your old (version 1.0, 1.1) QUILLARD.BBS file? (y/n): "},
                          kListingV1);
    });
}
