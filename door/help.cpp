// The help pages and the RIP menu pictures: which screen file of the data directory is sent,
// and when a RIP caller must press the space bar to leave a help page.
#include "door/door.h"

namespace {

void WaitForSpaceBar() {
    char key;
    do {
        GiveUpTimeSlice();
        key = doorkit::ReadKey();
    } while (key != ' ');
}

} // namespace

void ShowRipMenu(int kind) {
    if (!doorkit::Call().RipOn) return;
    if (kind == 1) {
        doorkit::ShowRawFile(DataFilePath(Door().MayNuke ? "QUILLAR2.RIP" : "QUILLAR1.RIP"));
    } else if (kind == 3) {
        doorkit::ShowRawFile(DataFilePath("BBSEARCH.RIP"));
    }
}

void ShowHelp(int page) {
    if (page < 1 || page > 3) return;
    const std::string name = "BBSHELP" + std::to_string(page);
    if (doorkit::Call().RipOn) {
        doorkit::ShowRawFile(DataFilePath(name + ".RIP"));
        // Enter and the other keys leave the picture standing; a missing picture still waits.
        WaitForSpaceBar();
        ShowRipMenu(page == 3 ? 3 : 1);
        return;
    }
    // ShowFile picks ".ANS" for an ANSI caller when it exists, ".ASC" otherwise.
    doorkit::ShowFile(0, 0, 0, DataFilePath(name), "");
}
