// The telnet protocol on a socket link: commands and subnegotiation taken out of the caller's
// bytes, requests answered once (what the kit does not support is refused, never twice), and
// byte 255 doubled on output.
#include "platform/doorkit/telnet.h"

namespace doorkit::kit {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kDo = 253;
constexpr unsigned char kWont = 252;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;

constexpr unsigned char kBinary = 0;
constexpr unsigned char kEcho = 1;
constexpr unsigned char kSuppressGoAhead = 3;

// A subnegotiation that never ends must not swallow the caller's keys for good.
constexpr std::size_t kLongestSub = 512;

bool WeMay(unsigned char option) {
    return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}
// The client echoing what it sends would show every key twice.
bool TheyMay(unsigned char option) {
    return option == kBinary || option == kSuppressGoAhead;
}

void Say(std::string& replies, unsigned char verb, unsigned char option) {
    replies += static_cast<char>(kIac);
    replies += static_cast<char>(verb);
    replies += static_cast<char>(option);
}

} // namespace

std::string TelnetCodec::Offer() {
    std::string bytes;
    for (unsigned char option : {kEcho, kSuppressGoAhead}) {
        Side& ours = options_[option].ours;
        if (ours.on || ours.asked) continue;
        ours.asked = true;
        Say(bytes, kWill, option);
    }
    return bytes;
}

void TelnetCodec::Reset() {
    stage_ = Stage::Data;
    subLength_ = 0;
}

std::string TelnetCodec::Escape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    return out;
}

void TelnetCodec::Command(unsigned char byte, std::string& data) {
    if (byte == kIac) {
        data += static_cast<char>(kIac);
        stage_ = Stage::Data;
    } else if (byte >= kWill && byte <= kDont) {
        verb_ = byte;
        stage_ = Stage::Option;
    } else if (byte == kSb) {
        subLength_ = 0;
        stage_ = Stage::Sub;
    } else {
        // NOP, go-ahead, break, are-you-there and the others: no key, no answer.
        stage_ = Stage::Data;
    }
}

void TelnetCodec::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
    bool request = verb == kDo || verb == kWill;
    bool aboutUs = verb == kDo || verb == kDont;
    Side& side = aboutUs ? options_[option].ours : options_[option].theirs;
    unsigned char yes = aboutUs ? kWill : kDo;
    unsigned char no = aboutUs ? kWont : kDont;
    bool wasAsked = side.asked;
    side.asked = false;
    if (request) {
        if (side.on) return; // already so: an answer would start a loop
        if (aboutUs ? WeMay(option) : TheyMay(option)) {
            side.on = true;
            if (!wasAsked) Say(replies, yes, option);
        } else if (!side.refused) {
            side.refused = true;
            Say(replies, no, option);
        }
        return;
    }
    if (!side.on) return; // a refusal of what is off, or the answer to what the kit asked
    side.on = false;
    if (!wasAsked) Say(replies, no, option);
}

void TelnetCodec::Receive(std::string_view bytes, std::string& data, std::string& replies) {
    for (char ch : bytes) {
        unsigned char byte = static_cast<unsigned char>(ch);
        switch (stage_) {
        case Stage::Data:
            if (byte == kIac) {
                stage_ = Stage::Command;
            } else {
                data += ch;
            }
            break;
        case Stage::Command: Command(byte, data); break;
        case Stage::Option:
            Negotiate(verb_, byte, replies);
            stage_ = Stage::Data;
            break;
        case Stage::Sub:
            if (byte == kIac) {
                stage_ = Stage::SubCommand;
            } else if (++subLength_ > kLongestSub) {
                stage_ = Stage::Data;
            }
            break;
        case Stage::SubCommand:
            if (byte == kSe) {
                stage_ = Stage::Data;
            } else if (byte == kIac) {
                stage_ = Stage::Sub; // a 255 inside the subnegotiation
            } else {
                // A command without the end of the subnegotiation: the peer left it unfinished.
                Command(byte, data);
            }
            break;
        }
    }
}

} // namespace doorkit::kit
