// The drop file, DORINFO1.DEF: the kit's early look at its port line (Init) and GetDorinfo's
// reading of all twelve lines into the call data, on a link of pipes. Lines may be missing,
// overlong, empty or hold any byte; the call data stays within its limits.
#include "fuzz/fuzz_support.h"
#include "platform/doorkit/doorkit.h"
#include "platform/doorkit/doorkit_testing.h"

namespace {

struct Ended {
    int status;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    static int keys[2] = {-1, -1};
    static int caller[2] = {-1, -1};
    if (keys[0] < 0) {
        if (::pipe(keys) != 0 || ::pipe(caller) != 0) std::abort();
        ::setenv("DOORKIT_DROPFILE", file.Path().c_str(), 1);
        ::unsetenv("DOORKIT_PORT");
        ::unsetenv("DOORKIT_LOCAL");
        fuzz::SilenceStandardOutput();
    }
    if (size > 16 * 1024) return 0;
    file.Set(data, size);

    doorkit::Init();
    doorkit::SetExitFunction([](int status) { throw Ended{status}; });
    doorkit::LinkDescriptors link;
    link.Input = keys[0];
    link.Output = caller[1];
    doorkit::AttachLink(link);
    try {
        doorkit::GetDorinfo("001", "");
    } catch (const Ended& ended) {
        std::fprintf(stderr, "the drop file ended the door with %d\n", ended.status);
        std::abort();
    } catch (const dos::RunTimeError& error) {
        std::fprintf(stderr, "unexpected run-time error %d: %s\n", error.Number(), error.what());
        std::abort();
    }
    const doorkit::CallData& call = doorkit::Call();
    FUZZ_CHECK(call.CallerName.size() <= 35);
    FUZZ_CHECK(call.SysopName.size() <= 35);
    FUZZ_CHECK(call.SpeedText.size() <= 35);
    FUZZ_CHECK(call.LocalMode == (call.PortNumber == -1));
    FUZZ_CHECK(call.PortNumber >= -1);
    FUZZ_CHECK(doorkit::Config().NodeNumber == "001");
    return 0;
}
