// Code page 437, the character set of every file and screen of the system, and its translation
// to and from UTF-8 for terminals that take UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode character of a byte; bytes below 128 stand for themselves (controls included).
char32_t ToUnicode(unsigned char byte);
// The byte of a Unicode character, when code page 437 has it.
std::optional<unsigned char> FromUnicode(char32_t c);
// The UTF-8 form of a code page 437 text.
std::string ToUtf8(std::string_view text);

// Collects UTF-8 bytes into characters, one byte at a time (keys arrive so).
class Utf8Decoder {
  public:
    // The character that this byte completes, if any.
    std::optional<char32_t> Feed(unsigned char byte);
    void Reset();

  private:
    char32_t pending_ = 0;
    int needed_ = 0;
};

} // namespace cp437
