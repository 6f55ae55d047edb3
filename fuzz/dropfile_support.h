// What the drop file targets share: the fuzzer's bytes as a drop file of a given name (so the
// kind comes from the name), read by the kit's early look (Init) and by GetDorinfo on a link of
// pipes. The file may lack lines, hold text where numbers belong, overlong lines or any byte:
// the call data stays within its limits, and the only end is code 4 with a line that names
// the file.
#pragma once

#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/doorkit/doorkit.h"
#include "platform/doorkit/doorkit_testing.h"

namespace fuzz {

struct DropEnded {
    int status;
};

inline int FuzzDropFile(const std::uint8_t* data, std::size_t size, const std::string& name) {
    static const std::string path = [&] {
        ::unsetenv("DOORKIT_PORT");
        ::unsetenv("DOORKIT_LOCAL");
        ::unsetenv("DOORKIT_SYSOP");
        ::unsetenv("DOORKIT_BBSNAME");
        SilenceStandardOutput();
        std::string file = ScratchDirectory() + "/" + name;
        ::setenv("DOORKIT_DROPFILE", file.c_str(), 1);
        return file;
    }();
    static int keys[2] = {-1, -1};
    static int caller[2] = {-1, -1};
    if (keys[0] < 0 && (::pipe(keys) != 0 || ::pipe(caller) != 0)) std::abort();
    if (size > 16 * 1024) return 0;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    doorkit::Init();
    doorkit::SetExitFunction([](int status) { throw DropEnded{status}; });
    doorkit::LinkDescriptors link;
    link.Input = keys[0];
    link.Output = caller[1];
    doorkit::AttachLink(link);
    try {
        doorkit::GetDorinfo("001", "");
    } catch (const DropEnded& ended) {
        FUZZ_CHECK(ended.status == 4);
        const std::string& detail = doorkit::Ending().Detail;
        FUZZ_CHECK(detail.rfind(path + " line ", 0) == 0);
        for (char c : detail) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
        return 0;
    } catch (const dos::RunTimeError& error) {
        std::fprintf(stderr, "unexpected run-time error %d: %s\n", error.Number(), error.what());
        std::abort();
    }
    const doorkit::CallData& call = doorkit::Call();
    FUZZ_CHECK(call.CallerName.size() <= 35);
    FUZZ_CHECK(call.SysopName.size() <= 35);
    FUZZ_CHECK(call.SpeedText.size() <= 35);
    FUZZ_CHECK(!call.BbsName.empty());
    FUZZ_CHECK(call.LocalMode == (call.PortNumber == -1));
    FUZZ_CHECK(call.PortNumber >= -1);
    FUZZ_CHECK(call.Node >= 0 && call.Node <= 9999);
    FUZZ_CHECK(!call.RipGraphics || call.AnsiOn);
    FUZZ_CHECK(doorkit::Config().NodeNumber == "001");
    return 0;
}

} // namespace fuzz
