// The telnet input of a socket link: any bytes through the kit's telnet codec, cut into reads
// where the fuzzer says. Answers are whole negotiations only, a refusal is given at most once per
// option and side, data escaped for the caller comes back unchanged without answers, and no
// data byte is made up.
#include <set>
#include <utility>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_support.h"
#include "platform/doorkit/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    fuzz::FuzzInput input(data, size);
    doorkit::kit::TelnetCodec codec;
    std::string received, replies = codec.Offer();
    FUZZ_CHECK(replies.size() == 6);
    replies.clear();
    std::size_t total = 0;
    while (input.Remaining() > 0) {
        std::string chunk = input.TakeString(64);
        total += chunk.size();
        codec.Receive(chunk, received, replies);
        if (input.TakeBool()) codec.Reset();
    }
    FUZZ_CHECK(received.size() <= total);
    FUZZ_CHECK(replies.size() % 3 == 0);
    std::set<std::pair<unsigned char, unsigned char>> refusals;
    for (std::size_t i = 0; i < replies.size(); i += 3) {
        auto verb = static_cast<unsigned char>(replies[i + 1]);
        auto option = static_cast<unsigned char>(replies[i + 2]);
        FUZZ_CHECK(static_cast<unsigned char>(replies[i]) == 255);
        FUZZ_CHECK(verb >= 251 && verb <= 254);
        // Options the kit never takes are refused once, however often they are asked for.
        bool known = option == 0 || option == 1 || option == 3;
        if (!known) FUZZ_CHECK(refusals.insert({verb, option}).second);
    }

    // What the kit sends, escaped, is read back as the same bytes by a telnet peer.
    doorkit::kit::TelnetCodec peer;
    std::string back, answers;
    peer.Receive(doorkit::kit::TelnetCodec::Escape(received), back, answers);
    FUZZ_CHECK(back == received);
    FUZZ_CHECK(answers.empty());
    return 0;
}
