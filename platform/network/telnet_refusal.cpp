// The caller's side of telnet negotiation for a probe: refuse, never agree, send nothing more.
#include "platform/network/telnet_refusal.h"

namespace net::detail {

namespace {
// The four verbs lie together directly below kIac, so once kIac is ruled out, `byte >= kWill`
// picks out exactly those.
constexpr std::uint8_t kSe = 240, kSb = 250, kWill = 251, kWont = 252, kDo = 253, kDont = 254,
                       kIac = 255;
} // namespace

// Stage and verb are kept between calls, so a command split over two reads is still understood.
// The input 255 253 1 (DO 1) adds nothing to `data` and puts 255 252 1 (WONT 1) in `replies`.
void TelnetRefusal::Receive(std::string_view bytes, std::string& data, std::string& replies) {
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (stage_) {
        case Stage::Data:
            if (byte == kIac) {
                stage_ = Stage::Command;
            } else {
                data += c;
            }
            break;
        case Stage::Command:
            if (byte == kIac) {
                // A doubled 255 stands for one data byte of that value.
                data += c;
                stage_ = Stage::Data;
            } else if (byte >= kWill) {
                verb_ = byte;
                stage_ = Stage::Option;
            } else {
                stage_ = byte == kSb ? Stage::Sub : Stage::Data;
            }
            break;
        case Stage::Option: {
            // WONT and DONT need no answer: nothing was ever agreed to.
            const std::uint8_t bit = verb_ == kDo ? 1 : verb_ == kWill ? 2 : 0;
            // DO and WILL have separate bits, so an option can be refused once in each direction.
            if (bit != 0 && (refused_[byte] & bit) == 0) {
                refused_[byte] |= bit;
                replies += static_cast<char>(kIac);
                replies += static_cast<char>(verb_ == kDo ? kWont : kDont);
                replies += c;
            }
            stage_ = Stage::Data;
            break;
        }
        case Stage::Sub:
            if (byte == kIac) stage_ = Stage::SubCommand;
            break;
        // Only 255 240 ends a subnegotiation; a doubled 255 inside it goes back to skipping.
        case Stage::SubCommand: stage_ = byte == kSe ? Stage::Data : Stage::Sub; break;
        }
    }
}

} // namespace net::detail
