// Placeholder: adding and editing entries.
#include "door/door.h"

void AddEntry(const std::string&) {}

void EditEntry(const std::string&, int) {}

void PromptEntryFields(ListingEntry&, int) {}

bool EditEntryFields(ListingEntry&) {
    return false;
}

char AskSaveOrQuit() {
    return 'Q';
}

bool InsertEntry(const std::string&, const ListingEntry&) {
    return false;
}

void DrawFieldBox(int) {}
