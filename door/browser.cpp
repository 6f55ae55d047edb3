// The browser: pages of the search result, the command prompt, and the screen titles.
#include "door/door.h"

void RunBrowser() {}
void PageThrough(dos::RecordFile&, DoorState&) {}
void ShowCommandPrompt(bool, long, std::string_view) {}
void ShowScreenTitle(int) {
    doorkit::ClearScreen();
}
void ShowAbortHint() {}
void ShowEntryLine(const ListingEntry&) {}
