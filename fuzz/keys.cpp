// The caller's keystrokes: the kit's key parser on any bytes, with time passing between them as
// the bytes say, in code page 437 and UTF-8; then the same bytes typed into ReadKey and InputLine
// through a link of pipes until the caller hangs up, with a full line's rest carried over or
// dropped. No escape sequence hands its letters on as keys, no line end is a key but Enter, and
// InputLine's lines hold printable characters and code page 437 letters only, within their
// length.
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_support.h"
#include "platform/doorkit/kit_state.h"

namespace {

struct Ended {
    int status;
};

void ParseAll(const std::vector<std::uint8_t>& bytes, bool utf8) {
    using doorkit::kit::Clock;
    doorkit::kit::KeyParser parser(utf8);
    Clock::time_point now{};
    for (std::uint8_t byte : bytes) {
        // A byte 0xFF-0xF0 in the stream stands for a pause of up to two seconds.
        if (byte >= 0xF0 && !utf8) {
            now += std::chrono::milliseconds((byte - 0xEF) * 130);
            parser.Expire(now);
            continue;
        }
        parser.Feed(byte, now);
        while (parser.HasKey()) {
            unsigned char key = parser.TakeKey();
            FUZZ_CHECK(key != '\n' && key != 0);
        }
    }
    now += std::chrono::seconds(5);
    parser.Expire(now);
    while (parser.HasKey()) parser.TakeKey();
    FUZZ_CHECK(!parser.Deadline().has_value());
}

// Types the bytes and reads keys and lines until the end of input ends the call with code 1.
void TypeAll(const std::vector<std::uint8_t>& bytes, bool utf8, int maxLength) {
    int keys[2];
    int caller[2];
    if (::pipe(keys) != 0 || ::pipe(caller) != 0) std::abort();
    // Both pipes hold what one run sends: the caller's side is drained only at the end.
    ::fcntl(keys[1], F_SETPIPE_SZ, 1 << 20);
    ::fcntl(caller[1], F_SETPIPE_SZ, 1 << 20);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(keys[1], bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(keys[1]);

    doorkit::Init();
    doorkit::Times().EscapeWait = std::chrono::milliseconds(1);
    doorkit::SetExitFunction([](int status) { throw Ended{status}; });
    doorkit::LinkDescriptors link;
    link.Input = keys[0];
    link.Output = caller[1];
    link.Utf8 = utf8;
    doorkit::AttachLink(link);
    doorkit::Call().AnsiOn = true;
    int status = -1;
    const std::size_t max = maxLength <= 0 ? 77 : static_cast<std::size_t>(maxLength);
    try {
        for (int round = 0;; ++round) {
            if (round % 3 == 0) {
                char key = doorkit::ReadKey();
                FUZZ_CHECK(key != '\n' && key != 0);
            } else {
                const doorkit::Overflow overflow =
                    round % 3 == 1 ? doorkit::Overflow::CarryToNextLine : doorkit::Overflow::Drop;
                std::string line = doorkit::InputLine(maxLength, 8, 15, overflow);
                // A word carried past a full line makes it one longer, never more.
                FUZZ_CHECK(line.size() <= max + 1);
                for (char c : line) {
                    const auto byte = static_cast<unsigned char>(c);
                    FUZZ_CHECK((byte >= 32 && byte <= 126) || cp437::IsAccentedLetter(byte));
                }
            }
        }
    } catch (const Ended& ended) {
        status = ended.status;
    }
    FUZZ_CHECK(status == 1);
    doorkit::Init();
    for (int fd : {keys[0], caller[0], caller[1]}) ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        ::unsetenv("DOORKIT_DROPFILE");
        ::setenv("DOORKIT_DROPFILE", "/nonexistent/DORINFO1.DEF", 1);
        ::unsetenv("DOORKIT_PORT");
        ::unsetenv("DOORKIT_LOCAL");
        fuzz::SilenceStandardOutput();
        return true;
    }();
    (void)once;
    if (size > 64 * 1024) return 0;
    fuzz::FuzzInput input(data, size);
    const bool utf8 = input.TakeBool();
    const int maxLength = input.TakeInt(-1, 80);
    const std::vector<std::uint8_t> bytes = input.TakeRest();
    ParseAll(bytes, false);
    ParseAll(bytes, true);
    TypeAll(bytes, utf8, maxLength);
    return 0;
}
