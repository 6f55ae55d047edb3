// EXITINFO.BBS, read for its RIP flag: a file of any length. One whole record turns RIP on when
// its flag byte says so; a shorter file is the platform's run-time error 100, never a read past
// the bytes there are.
#include <vector>

#include "door/door.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::size_t kRecordSize = 2363;
constexpr std::size_t kRipFlag = 2276;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 3 * kRecordSize) return 0;
    // The door reads the file by a fixed name in the current directory.
    fuzz::InScratchDirectory here;
    FILE* file = std::fopen("EXITINFO.BBS", "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    doorkit::Call().RipOn = false;
    doorkit::Call().AnsiOn = false;
    try {
        DetectRipFromExitInfo();
        FUZZ_CHECK(size >= kRecordSize);
        const bool rip = data[kRipFlag] != 0;
        FUZZ_CHECK(doorkit::Call().RipOn == rip);
        FUZZ_CHECK(doorkit::Call().AnsiOn == rip);
    } catch (const dos::RunTimeError& error) {
        FUZZ_CHECK(size < kRecordSize && error.Number() == dos::kReadPastEnd);
        FUZZ_CHECK(!doorkit::Call().RipOn);
    }
    return 0;
}
