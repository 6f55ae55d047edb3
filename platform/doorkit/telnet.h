// The telnet side of a socket link: what the caller's client sends is taken apart into data and
// commands, negotiation is answered by the kit's own rules, and data to the caller has its byte
// 255 doubled. Not for the door.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace doorkit::kit {

class TelnetCodec {
  public:
    // What the kit asks for as the link opens: it echoes and suppresses go-ahead, so that the
    // client sends each key as it is typed and shows only the door's echo.
    std::string Offer();
    // Takes commands, negotiation and subnegotiation out of received bytes: the caller's data
    // goes to `data` (IAC IAC as one 255), the kit's answers to `replies`.
    void Receive(std::string_view bytes, std::string& data, std::string& replies);
    // Forgets a command cut off in the middle (after an outside program had the link); what
    // was agreed stays.
    void Reset();
    // Data for the caller with every 255 doubled, so that it is never read as a command.
    static std::string Escape(std::string_view bytes);

  private:
    enum class Stage : unsigned char { Data, Command, Option, Sub, SubCommand };
    // One option, for each side: on, asked for by the kit and waiting for the answer, and
    // refused once (never again, so that a peer that keeps asking cannot start a loop).
    struct Side {
        bool on = false;
        bool asked = false;
        bool refused = false;
    };
    struct Option {
        Side ours;   // the kit does it (WILL / WONT from us, DO / DONT from the peer)
        Side theirs; // the peer does it
    };
    void Command(unsigned char byte, std::string& data);
    void Negotiate(unsigned char verb, unsigned char option, std::string& replies);

    Stage stage_ = Stage::Data;
    unsigned char verb_ = 0;
    std::size_t subLength_ = 0;
    std::array<Option, 256> options_{};
};

} // namespace doorkit::kit
