// The match rule of an entry against search criteria, one rule for the door and the tools:
// they differ only in the upper-casing they pass.
#include "listing/listing.h"

int ActiveSwitchCount(const SearchCriteria& criteria) {
    int count = 0;
    for (bool on : criteria.switches) count += on ? 1 : 0;
    return count;
}

bool MatchesCriteria(const ListingEntry& entry, const SearchCriteria& criteria, int activeCount,
                     UpperCaser upper) {
    int matched = 0;
    for (int field = 1; field <= 8; ++field) {
        if (!criteria.switches[field - 1]) continue;
        const std::string& keyword = criteria.keywords[field - 1];
        // An empty keyword occurs nowhere, so an active field without one matches nothing.
        if (!keyword.empty() &&
            upper(SearchFieldText(entry, field)).find(keyword) != std::string::npos) {
            ++matched;
        }
    }
    return matched == activeCount;
}

void ResetCriteria(SearchCriteria& criteria, bool& searchOff) {
    criteria = SearchCriteria{};
    searchOff = true;
}
