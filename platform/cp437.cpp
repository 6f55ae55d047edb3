// Code page 437 to Unicode and back, for terminals that take UTF-8, and its text operations.
#include "platform/cp437.h"

#include <array>

namespace cp437 {
namespace {

// Unicode code points of the bytes 128 to 255.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Encodes in one to three bytes, which is enough because the largest value in kHigh is 0x25A0;
// there is no four-byte form here, so a caller must stay below 0x10000. Byte 130 is 0xE9 and
// becomes C3 A9.
void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character that starts at `at`, and its length; nullopt for a byte that starts no
// well-formed character (a stray continuation, an overlong form, a surrogate, past U+10FFFF).
struct Utf8Character {
    char32_t value;
    std::size_t length;
};

std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, std::size_t at) {
    // Plain char may be signed, and then a lead such as 0xC3 would be negative and fail every
    // range test below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return Utf8Character{lead, 1};
    // C0 and C1 could only start overlong forms, and F5 upwards only values past U+10FFFF, so they
    // get length 0 as continuation bytes do.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // Checked before the loop, so that a character cut off by the end of the text is refused and
    // never read past.
    if (length == 0 || at + length > text.size()) return std::nullopt;
    // Keeps the lead's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value each length may hold, indexed by length. The lead byte alone does not
    // rule out every overlong form: E0 80 80 passes the loop with value 0 and is refused here,
    // being below 0x800.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < kShortest[length] || surrogate || value > 0x10FFFF) return std::nullopt;
    return Utf8Character{value, length};
}

} // namespace

char32_t ToUnicode(unsigned char byte) {
    return byte < 128 ? static_cast<char32_t>(byte) : kHigh[byte - 128];
}

// Only an exact table value matches: the micro sign U+00B5 gives 230, while the Greek small mu
// U+03BC gives nullopt.
std::optional<unsigned char> FromUnicode(char32_t c) {
    if (c < 128) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) return static_cast<unsigned char>(128 + i);
    }
    return std::nullopt;
}

std::string UpperText(std::string_view text) {
    std::string out(text);
    // The cast keeps bytes above 127 from becoming negative before they index the table.
    for (char& c : out) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
    return out;
}

std::string WithoutControls(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (IsControl(static_cast<unsigned char>(c))) c = '?';
    }
    return out;
}

std::string ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) AppendCodePoint(out, ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

void AppendUtf8(std::string& out, unsigned char byte) {
    AppendCodePoint(out, ToUnicode(byte));
}

std::string FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto character = Utf8CharacterAt(text, at);
        auto byte = character ? FromUnicode(character->value) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        at += character ? character->length : 1;
    }
    return out;
}

bool IsUtf8BeyondAscii(std::string_view text) {
    bool beyond = false;
    for (std::size_t at = 0; at < text.size();) {
        auto character = Utf8CharacterAt(text, at);
        // One malformed byte decides for the whole text; empty and pure ASCII texts also end up
        // false, through `beyond`.
        if (!character) return false;
        beyond = beyond || character->length > 1;
        at += character->length;
    }
    return beyond;
}

void Utf8Decoder::Reset() {
    pending_ = 0;
    needed_ = 0;
}

// `needed_` counts the continuation bytes still due and `pending_` gathers the bits so far: C3
// leaves 3 with one due, then A9 completes 0xE9.
std::optional<char32_t> Utf8Decoder::Feed(unsigned char byte) {
    if (needed_ == 0) {
        if (byte < 0x80) return byte;
        if ((byte & 0xE0) == 0xC0) {
            pending_ = byte & 0x1F;
            needed_ = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            pending_ = byte & 0x0F;
            needed_ = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            pending_ = byte & 0x07;
            needed_ = 3;
        }
        return std::nullopt; // a stray continuation byte is dropped
    }
    // The unfinished character is given up but this byte is not lost: C3 followed by "A" yields
    // "A". Reset must come first, so that the inner call takes the `needed_ == 0` branch and goes
    // no deeper.
    if ((byte & 0xC0) != 0x80) {
        Reset();
        return Feed(byte);
    }
    pending_ = (pending_ << 6) | (byte & 0x3F);
    // `pending_` can keep its old value, since the next lead byte overwrites it.
    if (--needed_ == 0) return pending_;
    return std::nullopt;
}

} // namespace cp437
