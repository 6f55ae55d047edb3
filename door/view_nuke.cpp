// Placeholder: the entry number prompt, the detailed view and the nuke.
#include "door/door.h"

int AskEntryNumber(char& commandKey, CommandLetterSet& commandLetters) {
    commandKey = 'R';
    commandLetters.Add('R');
    return 0;
}

void ShowEntryFields(const ListingEntry&, int) {}

void ViewEntry(const std::string&, int) {}

bool RemoveEntry(const std::string&, int, const ListingEntry*) {
    return false;
}
