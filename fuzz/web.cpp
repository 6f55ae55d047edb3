// The web forms of the listing: any bytes a listing's texts hold, made HTML text and JSON
// strings. The HTML text never holds markup (no <, >, quotes, control bytes; & only in the five
// references) and reads back as the text without its control bytes; the JSON string is valid by
// RFC 8259 and reads back as the text, byte for byte.
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/cp437.h"
#include "tools/web_listing.h"

namespace {

// The next character of UTF-8 text at `at`, strictly formed (no overlong forms, no surrogates).
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : -1;
    if (more < 0 || at + static_cast<std::size_t>(more) >= s.size()) return std::nullopt;
    char32_t c = more == 0 ? lead : more == 1 ? (lead & 0x1F) : (lead & 0x0F);
    for (int k = 1; k <= more; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(at + k) & 0x3F);
    }
    if ((more == 1 && c < 0x80) || (more == 2 && (c < 0x800 || (c >= 0xD800 && c < 0xE000)))) {
        return std::nullopt;
    }
    at += static_cast<std::size_t>(more) + 1;
    return c;
}

// Appends the code page 437 byte of `c`; false when code page 437 has none.
bool Back(std::string& out, char32_t c) {
    auto b = cp437::FromUnicode(c);
    if (!b) return false;
    out += static_cast<char>(*b);
    return true;
}

std::string Visible(std::string_view text) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 32 && c != 127) out += ch;
    }
    return out;
}

void CheckHtml(std::string_view text) {
    std::string html;
    AppendHtmlText(html, text);
    std::string back;
    for (std::size_t at = 0; at < html.size();) {
        auto c = static_cast<unsigned char>(html[at]);
        FUZZ_CHECK(c >= 32 && c != 127 && c != '<' && c != '>' && c != '"' && c != '\'');
        if (c == '&') {
            bool known = false;
            for (auto [ref, ch] : {std::pair<std::string_view, char>{"&amp;", '&'},
                                   {"&lt;", '<'},
                                   {"&gt;", '>'},
                                   {"&quot;", '"'},
                                   {"&#39;", '\''}}) {
                if (html.compare(at, ref.size(), ref) == 0) {
                    back += ch;
                    at += ref.size();
                    known = true;
                    break;
                }
            }
            FUZZ_CHECK(known);
            continue;
        }
        auto u = NextUtf8(html, at);
        FUZZ_CHECK(u && Back(back, *u));
    }
    FUZZ_CHECK(back == Visible(text));
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

void CheckJson(std::string_view text) {
    std::string json;
    AppendJsonString(json, text);
    FUZZ_CHECK(json.size() >= 2 && json.front() == '"' && json.back() == '"');
    std::string back;
    std::size_t at = 1;
    const std::size_t end = json.size() - 1;
    while (at < end) {
        auto c = static_cast<unsigned char>(json[at]);
        FUZZ_CHECK(c >= 0x20 && c != '"');
        if (c != '\\') {
            auto u = NextUtf8(std::string_view(json).substr(0, end), at);
            FUZZ_CHECK(u && Back(back, *u));
            continue;
        }
        FUZZ_CHECK(at + 1 < end);
        char e = json[at + 1];
        at += 2;
        switch (e) {
        case '"': back += '"'; break;
        case '\\': back += '\\'; break;
        case '/': back += '/'; break;
        case 'b': back += '\b'; break;
        case 'f': back += '\f'; break;
        case 'n': back += '\n'; break;
        case 'r': back += '\r'; break;
        case 't': back += '\t'; break;
        case 'u': {
            FUZZ_CHECK(at + 4 <= end);
            char32_t u = 0;
            for (int k = 0; k < 4; ++k) {
                int d = HexDigit(json[at + k]);
                FUZZ_CHECK(d >= 0);
                u = (u << 4) | static_cast<char32_t>(d);
            }
            at += 4;
            FUZZ_CHECK(Back(back, u));
            break;
        }
        default: FUZZ_CHECK(false);
        }
    }
    FUZZ_CHECK(at == end);
    FUZZ_CHECK(back == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A field holds at most 60 characters; longer inputs are taken in pieces of that size.
    std::string_view all(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < all.size() || at == 0; at += 60) {
        std::string_view text = all.substr(at, 60);
        CheckHtml(text);
        CheckJson(text);
        if (all.empty()) break;
    }
    return 0;
}
