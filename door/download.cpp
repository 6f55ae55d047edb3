// Placeholder: the listing download.
#include "door/door.h"

void DownloadListing(const SearchCriteria&, bool) {}

void WriteListingText(const SearchCriteria&, bool) {}
