// QUILLARD.XFR, the sysop's transfer definitions: any lines become at most nine protocols and
// nine archive formats, with names and parameters within their lengths and the caller's values
// put in.
#include "door/transfer_definitions.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    if (size > 64 * 1024) return 0;
    file.Set(data, size);
    TransferValues values;
    values.PortNumber = size % 4 - 1;
    values.SpeedText = "38400 BAUD";
    values.ListingBaseName = "/tmp/LIST*F";
    std::optional<TransferDefinitions> read = ReadTransferDefinitions(file.Path(), values);
    FUZZ_CHECK(read.has_value());
    for (const auto* kind : {&read->Protocols, &read->Archivers}) {
        FUZZ_CHECK(kind->size() <= kMaxTransferEntries);
        for (const TransferEntry& entry : *kind) {
            FUZZ_CHECK(entry.Name.size() <= 75);
            FUZZ_CHECK(entry.HasCommand || (entry.Program.empty() && entry.Parameters.empty()));
            FUZZ_CHECK(entry.Program.find(' ') == std::string::npos);
            FUZZ_CHECK(entry.Parameters.empty() || entry.Parameters[0] == ' ');
            FUZZ_CHECK(TransferCommandLine(entry, "X.ZIP").size() == entry.Parameters.size() + 6);
        }
    }
    for (const TransferEntry& entry : read->Archivers) FUZZ_CHECK(entry.Name.size() <= 3);
    return 0;
}
