// The drop file DOOR32.SYS: eleven lines, the comm type and handle among them (the link is the
// target's own, so no handle is used); see dropfile_support.h for what must hold.
#include "fuzz/dropfile_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::FuzzDropFile(data, size, "DOOR32.SYS");
}
