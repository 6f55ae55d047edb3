// The name sort of imported entries: the Shell sort that the tool always used, done on records
// in memory with the same gaps, comparisons and exchanges, so equal names end in the same order.
#include <algorithm>
#include <numeric>

#include "listing/listing.h"
#include "tools/import.h"

namespace {

// The sort key order: a prefix before the longer key, except that the shorter key is compared as
// if blank-filled, as NameKey is. The two agree on every name without a character below the
// blank; with one (a tab in a text listing) only NameKey's order lets the merge and the
// renumbering that follow keep the listing in order with no key twice.
bool SortsAfter(const std::string& a, const std::string& b) {
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t k = 0; k < length; ++k) {
        const auto x = static_cast<unsigned char>(k < a.size() ? a[k] : ' ');
        const auto y = static_cast<unsigned char>(k < b.size() ? b[k] : ' ');
        if (x != y) return x > y;
    }
    return a.size() > b.size();
}

// The Shell sort of the keys, as positions: order[k] is the index of the key that ends at k.
std::vector<std::size_t> NameSortOrder(const std::vector<std::string>& keys,
                                       const std::function<void(char)>& mark) {
    const std::size_t n = keys.size();
    // Positions are exchanged, not records; the records move once at the end.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);

    // 1-based positions, as the sort was always written.
    auto key = [&](std::size_t position) -> const std::string& {
        return keys[order[position - 1]];
    };
    for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
        for (std::size_t i = gap + 1; i <= n; ++i) {
            for (std::size_t j = i - gap; j > 0; j -= gap) {
                if (mark) mark(kCompareMark);
                if (!SortsAfter(key(j), key(j + gap))) break;
                std::swap(order[j - 1], order[j + gap - 1]);
                if (mark) mark(kExchangeMark);
                if (j <= gap) break;
            }
        }
    }
    return order;
}

// Puts items[order[k]] at k, following each cycle of the permutation: every item moves once and
// no second copy of all of them is needed.
template <typename T>
void ApplyOrder(std::vector<T>& items, std::vector<std::size_t> order) {
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (order[start] == start) continue;
        T held = std::move(items[start]);
        std::size_t to = start;
        while (order[to] != start) {
            const std::size_t from = order[to];
            items[to] = std::move(items[from]);
            order[to] = to;
            to = from;
        }
        items[to] = std::move(held);
        order[to] = to;
    }
}

} // namespace

// The sort key: the name with a-z upper-cased, not blank-filled, compared as unsigned bytes
// (std::string compares chars as unsigned char), a prefix before the longer key.
void SortByName(std::vector<ListingEntry>& entries, const std::function<void(char)>& mark) {
    std::vector<std::string> keys(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) keys[k] = UpperAsciiText(entries[k].name);
    ApplyOrder(entries, NameSortOrder(keys, mark));
}

void SortByName(std::vector<ListingRecord>& records, const std::function<void(char)>& mark) {
    std::vector<std::string> keys(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        keys[k] = UpperAsciiText(RecordName(records[k]));
    }
    std::vector<std::size_t> order = NameSortOrder(keys, mark);
    keys = {};
    ApplyOrder(records, std::move(order));
}
