// Telnet for the probes, kept apart so that it can be tested byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace net::detail {

// The caller's side of telnet negotiation that wants a banner and nothing else: every option
// the server asks for or offers is refused, each once (a server that keeps asking gets no loop),
// commands and subnegotiation are taken out of the data.
class TelnetRefusal {
  public:
    void Receive(std::string_view bytes, std::string& data, std::string& replies);

  private:
    enum class Stage : std::uint8_t { Data, Command, Option, Sub, SubCommand };
    Stage stage_ = Stage::Data;
    std::uint8_t verb_ = 0;
    std::array<std::uint8_t, 256> refused_{}; // bit 1: a DO refused, bit 2: a WILL refused
};

} // namespace net::detail
