// The address finder on any bytes an entry's texts hold. Every address it gives has a known
// scheme, a host that passes the DNS rules, a port in range and a link of plain URL characters
// only (nothing that HTML, JSON or a terminal could take for markup); no link comes twice; and
// the link read again gives the same address.
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_support.h"
#include "listing/addresses.h"

namespace {

bool IsPlainUrlChar(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u >= 127) return false;
    return std::string_view("\"'<>\\`{}|^[]").find(c) == std::string_view::npos;
}

void CheckAddresses(const std::vector<InternetAddress>& addresses) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const InternetAddress& a = addresses[i];
        FUZZ_CHECK(DefaultPort(a.Scheme) != 0);
        FUZZ_CHECK(IsCheckedHost(a.Host));
        for (char c : a.Host) FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
        FUZZ_CHECK(a.Port >= 1 && a.Port <= 65535);
        FUZZ_CHECK(a.Url.starts_with(a.Scheme + "://" + a.Host));
        for (char c : a.Url) FUZZ_CHECK(IsPlainUrlChar(c));
        for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(addresses[j].Url != a.Url);
        auto again = FindAddressesInText(a.Url, false);
        FUZZ_CHECK(!again.empty() && again[0] == a);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16 * 1024) return 0;
    fuzz::FuzzInput input(data, size);
    // The bytes as one long text, then cut into an entry's fields as a listing holds them.
    const std::string whole(reinterpret_cast<const char*>(data), size);
    CheckAddresses(FindAddressesInText(whole, false));
    CheckAddresses(FindAddressesInText(whole, true));

    ListingEntry entry;
    std::string* fields[] = {&entry.name,        &entry.sysop,       &entry.location,
                             &entry.phone,       &entry.software,    &entry.baudRates,
                             &entry.hours,       &entry.networks,    &entry.comments[0],
                             &entry.comments[1], &entry.comments[2], &entry.poster};
    for (std::string* field : fields) *field = input.TakeString(60);
    CheckAddresses(FindInternetAddresses(entry));
    // A stored record gives what its decoded entry gives.
    const ListingRecord record = EncodeEntry(entry);
    FUZZ_CHECK(FindInternetAddresses(record) == FindInternetAddresses(DecodeEntry(record)));
    return 0;
}
