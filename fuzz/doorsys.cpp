// The drop file DOOR.SYS: 20 lines needed, the sysop on line 35 and the alias on 36 when they
// are there; see dropfile_support.h for what must hold.
#include "fuzz/dropfile_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::FuzzDropFile(data, size, "DOOR.SYS");
}
