// Entries and search criteria for match-rule tests, written as the cases read.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "listing/records.h"

inline ListingEntry Entry(std::string name, std::string location, std::string software = "",
                          std::string networks = "") {
    ListingEntry e;
    e.name = std::move(name);
    e.location = std::move(location);
    e.software = std::move(software);
    e.networks = std::move(networks);
    return e;
}

// Criteria with the given search fields switched on with their keywords.
inline SearchCriteria On(std::initializer_list<std::pair<int, std::string>> fields) {
    SearchCriteria c;
    for (auto& [field, keyword] : fields) {
        c.switches[field - 1] = true;
        c.keywords[field - 1] = keyword;
    }
    return c;
}
