// The drop file DORINFO1.DEF: twelve lines, of which the kit needs every one; see
// dropfile_support.h for what must hold.
#include "fuzz/dropfile_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::FuzzDropFile(data, size, "DORINFO1.DEF");
}
