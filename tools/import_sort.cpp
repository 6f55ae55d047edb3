// The name sort of imported entries: the Shell sort that the tool always used, done on records
// in memory with the same gaps, comparisons and exchanges, so equal names end in the same order.
#include <array>
#include <cstdint>
#include <cstring>

#include "listing/listing.h"
#include "tools/import.h"

namespace {

// The sort key in a fixed form: the name cut to its stored width, a-z upper-cased and
// blank-filled, then its length. Compared as unsigned bytes, these give the key order: a
// prefix before the longer key, except that the shorter key is compared as if blank-filled, as
// NameKey is. That agrees with the plain upper-cased name on every name without a character
// below the blank; with one (a tab in a text listing) only NameKey's order lets the merge and
// the renumbering that follow keep the listing in order with no key twice.
//
// The 32 bytes (a zero after the length) are kept as four words, each of eight bytes with the
// first one highest, so that comparing the words compares the bytes in order: the sort makes
// hundreds of thousands of comparisons.
using SortKey = std::array<std::uint64_t, 4>;

// A key and the position of its entry before the sort: the sort moves these, side by side in
// memory, and the entries once at the end.
struct SortItem {
    SortKey key;
    std::uint32_t from;
};

SortItem SortItemOf(std::string_view name, std::size_t from) {
    std::array<unsigned char, sizeof(SortKey)> bytes{};
    name = name.substr(0, kNameWidth);
    std::memset(bytes.data(), ' ', kNameWidth);
    std::memcpy(bytes.data(), name.data(), name.size());
    for (std::size_t k = 0; k < kNameWidth; ++k) {
        const unsigned char c = bytes[k];
        bytes[k] =
            static_cast<unsigned char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0));
    }
    bytes[kNameWidth] = static_cast<unsigned char>(name.size());
    SortItem item{{}, static_cast<std::uint32_t>(from)};
    for (std::size_t word = 0; word < item.key.size(); ++word) {
        for (std::size_t k = 0; k < 8; ++k)
            item.key[word] = item.key[word] << 8 | bytes[8 * word + k];
    }
    return item;
}

// The Shell sort of the keys: order[k] is the position before the sort of the entry that ends
// at k.
std::vector<std::size_t> NameSortOrder(std::vector<SortItem> items,
                                       const std::function<void(char)>& mark) {
    const std::size_t n = items.size();
    // 1-based positions, as the sort was always written.
    auto at = [&](std::size_t position) -> SortItem& { return items[position - 1]; };
    for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
        for (std::size_t i = gap + 1; i <= n; ++i) {
            for (std::size_t j = i - gap; j > 0; j -= gap) {
                if (mark) mark(kCompareMark);
                if (at(j).key <= at(j + gap).key) break;
                std::swap(at(j), at(j + gap));
                if (mark) mark(kExchangeMark);
                if (j <= gap) break;
            }
        }
    }
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = items[k].from;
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

void SortByName(std::vector<ListingEntry>& entries, const std::function<void(char)>& mark) {
    std::vector<SortItem> items;
    items.reserve(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k)
        items.push_back(SortItemOf(entries[k].name, k));
    ApplyOrder(entries, NameSortOrder(std::move(items), mark));
}

void SortByName(std::vector<ListingRecord>& records, const std::function<void(char)>& mark) {
    std::vector<SortItem> items;
    items.reserve(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        items.push_back(SortItemOf(RecordName(records[k]), k));
    }
    ApplyOrder(records, NameSortOrder(std::move(items), mark));
}
