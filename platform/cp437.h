// Code page 437, the character set of every file and screen of the system: its translation to
// and from UTF-8 for terminals that take UTF-8, its letters, the door's upper-casing, and its
// control bytes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The door's upper-casing: a-z, and the small accented letters to their capitals, or to plain
// capitals where the code page has no accented capital.
inline constexpr std::array<unsigned char, 256> kUpperTable = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 32);
    t[129] = 154;
    t[130] = 144;
    t[132] = 142;
    t[134] = 143;
    t[135] = 128;
    t[145] = 146;
    t[148] = 153;
    t[164] = 165;
    for (int c : {131, 133, 160}) t[c] = 'A';
    for (int c : {136, 137, 138}) t[c] = 'E';
    for (int c : {139, 140, 141, 161}) t[c] = 'I';
    for (int c : {147, 149, 162}) t[c] = 'O';
    for (int c : {150, 151, 163}) t[c] = 'U';
    t[152] = 'Y';
    return t;
}();

inline unsigned char UpperChar(unsigned char c) {
    return kUpperTable[c];
}
std::string UpperText(std::string_view text);

// The letters beyond ASCII: the accented capitals and small letters 128-154 and 160-165, and
// the sharp s (225). The other bytes above 127 are box characters and symbols.
constexpr bool IsAccentedLetter(unsigned char c) {
    return (c >= 128 && c <= 154) || (c >= 160 && c <= 165) || c == 225;
}

// A byte that drives a terminal instead of showing a character: 0-31 and 127.
constexpr bool IsControl(unsigned char c) {
    return c < 32 || c == 127;
}
// The text with every control byte shown as "?".
std::string WithoutControls(std::string_view text);

// The Unicode character of a byte; bytes below 128 stand for themselves (controls included).
char32_t ToUnicode(unsigned char byte);
// The byte of a Unicode character, when code page 437 has it.
std::optional<unsigned char> FromUnicode(char32_t c);
// The UTF-8 form of a code page 437 text.
std::string ToUtf8(std::string_view text);
// The UTF-8 form of one code page 437 character, appended to `out`.
void AppendUtf8(std::string& out, unsigned char byte);
// The code page 437 form of a UTF-8 text, a character for a character: one the code page lacks
// becomes "?", and so does each byte that is no part of a well-formed UTF-8 character.
std::string FromUtf8(std::string_view text);
// Whether the text is well-formed UTF-8 holding a character beyond ASCII: a text of today's
// editors. Code page 437 letters are single bytes that seldom form such sequences.
bool IsUtf8BeyondAscii(std::string_view text);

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
