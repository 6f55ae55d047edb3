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

bool RecordMatchesCriteria(std::span<const unsigned char, kListingEntrySize> record,
                           const SearchCriteria& criteria, int activeCount, CharUpper upper) {
    using namespace entry_offset;
    struct StoredField {
        std::size_t offset, capacity;
    };
    // Search fields 1 to 8 where the record keeps them.
    static constexpr StoredField kFields[8] = {
        {kName, kNameWidth},   {kSysop, kSysopWidth},       {kLocation, kLocationWidth},
        {kPhone, kPhoneWidth}, {kSoftware, kSoftwareWidth}, {kBaudRates, kBaudWidth},
        {kHours, kHoursWidth}, {kNetworks, kNetworksWidth},
    };
    int matched = 0;
    for (int field = 0; field < 8; ++field) {
        if (!criteria.switches[field]) continue;
        const std::string& keyword = criteria.keywords[field];
        if (keyword.empty()) continue;
        std::string_view text =
            TextView(record.data() + kFields[field].offset, kFields[field].capacity);
        char upperText[kNetworksWidth];
        for (std::size_t k = 0; k < text.size(); ++k) {
            upperText[k] = static_cast<char>(upper(static_cast<unsigned char>(text[k])));
        }
        if (std::string_view(upperText, text.size()).find(keyword) != std::string_view::npos) {
            ++matched;
        }
    }
    return matched == activeCount;
}

void ResetCriteria(SearchCriteria& criteria, bool& searchOff) {
    criteria = SearchCriteria{};
    searchOff = true;
}
