// Placeholder: the search mode.
#include "door/door.h"

void SearchMode(const std::string&, SearchCriteria&, bool&) {}

void ShowSearchScreen(const SearchCriteria&) {}

void ShowSearchField(const SearchCriteria&, int) {}

void ShowSearchMenu() {}
