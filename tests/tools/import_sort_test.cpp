/*
 * Pins down the order SortByName leaves, including where equal names end up, and the marks it
 * reports for comparisons and exchanges. Sorted takes its entries by value, so the sort in place
 * works on a copy, and returns "name/sysop" strings in which the sysop tells equal names apart.
 */
#include <gtest/gtest.h>

#include "listing_files.h"
#include "tools/import.h"

namespace {

std::vector<std::string> Sorted(std::vector<ListingEntry> entries, std::string* marks = nullptr) {
    SortByName(entries, [&](char mark) {
        if (marks) *marks += mark;
    });
    std::vector<std::string> out;
    for (const ListingEntry& e : entries) out.push_back(e.name + "/" + e.sysop);
    return out;
}

TEST(ImportSort, EqualNamesEndWhereTheShellSortLeavesThem) {
    // Gap 2 carries B over the second A; gap 1 never exchanges equal names: A/3 stays before A/2.
    std::string marks;
    EXPECT_EQ(Sorted({Named("A", "1"), Named("B", "1"), Named("a", "2"), Named("A", "3")}, &marks),
              (std::vector<std::string>{"A/1", "A/3", "a/2", "B/1"}));
    // Gap 2: two comparisons and one exchange; gap 1: three comparisons.
    EXPECT_EQ(marks, "\xC5\xC5X\xC5\xC5\xC5");

    // Gap 2 pairs B with B and A with A and moves nothing. Gap 1 then carries each A down past the
    // Bs, so both pairs keep their order.
    EXPECT_EQ(Sorted({Named("B", "1"), Named("A", "1"), Named("B", "2"), Named("A", "2")}),
              (std::vector<std::string>{"A/1", "A/2", "B/1", "B/2"}));
}

TEST(ImportSort, KeyIsTheUpperCasedNameAsUnsignedBytes) {
    // As an unsigned byte \x82 is 130 and sorts after Z; as a signed one it would come first. The
    // literal is split because the "c" of "cole" would be read as another hex digit.
    EXPECT_EQ(Sorted({Named("\x82"
                            "cole"),
                      Named("zeta"), Named("ALPHA BOARD"), Named("alpha"), Named("Alpha ")}),
              (std::vector<std::string>{"alpha/", "Alpha /", "ALPHA BOARD/", "zeta/",
                                        "\x82"
                                        "cole/"}));
    EXPECT_EQ(Sorted({}), std::vector<std::string>{});
    EXPECT_EQ(Sorted({Named("x")}), std::vector<std::string>{"x/"});
}

TEST(ImportSort, ManyRecordsEndInOrder) {
    std::vector<ListingEntry> entries;
    // 7919 and 5003 share no factor, so the 5000 names all differ.
    for (int k = 0; k < 5000; ++k) entries.push_back(Named(std::to_string((k * 7919) % 5003)));
    SortByName(entries);
    for (std::size_t k = 1; k < entries.size(); ++k) {
        EXPECT_LE(entries[k - 1].name, entries[k].name);
    }
}

} // namespace
