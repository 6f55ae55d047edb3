// The reader of JSON listings that IMPORT JSON merges: an array of entry objects as JSON writes
// them, from another system as often as from ours. The file comes from outside, so the reader is
// strict (RFC 8259, UTF-8) and stops at the first fault with its line and column; nothing of a
// faulty file is merged. Texts come back to code page 437 and are cut to their fields.
#include <array>
#include <cstdint>

#include "listing/listing.h"
#include "platform/cp437.h"
#include "tools/import.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Values are nested no deeper than this: a file of a million "[" must not exhaust the stack.
constexpr int kMaxDepth = 64;

struct Fault {
    std::size_t at;
    std::string what;
};

// The entry's text fields by their JSON keys, the Number field among them with its blanks
// removed before it is cut.
struct TextField {
    std::string_view key;
    std::string ListingEntry::*member;
    std::size_t width;
};
constexpr std::array<TextField, 9> kTextFields = {{
    {"name", &ListingEntry::name, kNameWidth},
    {"sysop", &ListingEntry::sysop, kSysopWidth},
    {"location", &ListingEntry::location, kLocationWidth},
    {"phone", &ListingEntry::phone, kPhoneWidth},
    {"software", &ListingEntry::software, kSoftwareWidth},
    {"baud", &ListingEntry::baudRates, kBaudWidth},
    {"hours", &ListingEntry::hours, kHoursWidth},
    {"networks", &ListingEntry::networks, kNetworksWidth},
    {"poster", &ListingEntry::poster, kPosterWidth},
}};

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::size_t At() const { return at_; }
    void Skip(std::size_t n) { at_ += n; }
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++at_;
    }

    // The next character after blanks, which must be `c`.
    void Expect(char c, std::string_view what) {
        SkipBlanks();
        if (Peek() != c) Fail(what);
        ++at_;
    }

    [[noreturn]] void Fail(std::string_view what) const { FailAt(at_, what); }
    [[noreturn]] static void FailAt(std::size_t at, std::string_view what) {
        throw Fault{at, std::string(what)};
    }

    // A string at the reader, in UTF-8 with its escapes resolved.
    std::string String() {
        SkipBlanks();
        if (Peek() != '"') Fail("a text in quotes expected");
        ++at_;
        std::string out;
        while (true) {
            if (AtEnd()) Fail("the file ends inside a text");
            auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20) Fail("a control character inside a text (write it as \\u00XX)");
            if (c == '\\') {
                Escape(out);
            } else if (c < 0x80) {
                // A run of plain characters at once: most of a listing's text is such runs.
                std::size_t end = at_ + 1;
                while (end < text_.size()) {
                    auto next = static_cast<unsigned char>(text_[end]);
                    if (next < 0x20 || next >= 0x80 || next == '"' || next == '\\') break;
                    ++end;
                }
                out.append(text_.substr(at_, end - at_));
                at_ = end;
            } else {
                Utf8Character(out);
            }
        }
    }

    // Any value, read and dropped: keys of other systems, and the addresses we derive anew.
    void SkipValue(int depth) {
        SkipBlanks();
        if (depth > kMaxDepth) Fail("values nested too deeply");
        switch (Peek()) {
        case '"': String(); return;
        case '{': {
            ++at_;
            SkipBlanks();
            if (Peek() == '}') {
                ++at_;
                return;
            }
            do {
                String();
                Expect(':', "a \":\" expected after the key");
                SkipValue(depth + 1);
            } while (Comma('}'));
            return;
        }
        case '[': {
            ++at_;
            SkipBlanks();
            if (Peek() == ']') {
                ++at_;
                return;
            }
            do SkipValue(depth + 1);
            while (Comma(']'));
            return;
        }
        case 't': Literal("true"); return;
        case 'f': Literal("false"); return;
        case 'n': Literal("null"); return;
        default: Number(); return;
        }
    }

    // After a member or an element: true for a ",", false for the closing character.
    bool Comma(char close) {
        SkipBlanks();
        if (Peek() == ',') {
            ++at_;
            return true;
        }
        if (Peek() == close) {
            ++at_;
            return false;
        }
        Fail(close == '}' ? "a \",\" or \"}\" expected" : "a \",\" or \"]\" expected");
    }

    void Number() {
        SkipBlanks();
        std::size_t start = at_;
        if (Peek() == '-') ++at_;
        if (Peek() == '0') {
            ++at_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            Digits();
        } else {
            FailAt(start, "a value expected");
        }
        if (Peek() == '.') {
            ++at_;
            if (!IsDigit(Peek())) Fail("a digit expected");
            Digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-') ++at_;
            if (!IsDigit(Peek())) Fail("a digit expected");
            Digits();
        }
    }

  private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    void Digits() {
        while (IsDigit(Peek())) ++at_;
    }

    void Literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) Fail("a value expected");
        at_ += word.size();
    }

    int Hex4() {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = Peek();
            int digit = IsDigit(c)               ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) Fail("four hex digits expected after \\u");
            value = value * 16 + digit;
            ++at_;
        }
        return value;
    }

    void Escape(std::string& out) {
        ++at_;
        char e = Peek();
        ++at_;
        switch (e) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: FailAt(at_ - 2, "an unknown escape after \\");
        }
        char32_t c = static_cast<char32_t>(Hex4());
        if (c >= 0xD800 && c < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            std::size_t back = at_;
            at_ += 2;
            auto low = static_cast<char32_t>(Hex4());
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            } else {
                at_ = back;
            }
        }
        // A lone half of a surrogate pair names no character: it becomes a "?" as any
        // character that code page 437 lacks.
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        AppendUtf8(out, c);
    }

    static void AppendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // One well-formed UTF-8 character (no overlong form, no surrogate, none past U+10FFFF).
    void Utf8Character(std::string& out) {
        auto byte = [&](std::size_t i) {
            return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0;
        };
        unsigned char lead = byte(at_);
        int more = (lead & 0xE0) == 0xC0   ? 1
                   : (lead & 0xF0) == 0xE0 ? 2
                   : (lead & 0xF8) == 0xF0 ? 3
                                           : -1;
        if (more < 0) Fail("a byte that is not UTF-8");
        char32_t c = lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            unsigned char next = byte(at_ + k);
            if ((next & 0xC0) != 0x80) Fail("a byte that is not UTF-8");
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[more] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            Fail("a byte that is not UTF-8");
        out.append(text_.substr(at_, static_cast<std::size_t>(more) + 1));
        at_ += static_cast<std::size_t>(more) + 1;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

std::string FieldText(const std::string& utf8, std::size_t width) {
    std::string text = cp437::FromUtf8(utf8);
    if (text.size() > width) text.resize(width);
    return text;
}

// One entry object, the reader at its "{".
ListingEntry ReadEntryObject(Reader& reader, std::string_view posterName) {
    const std::size_t start = reader.At();
    reader.Expect('{', "an entry (an object in {}) expected");
    ListingEntry entry;
    bool named = false;
    reader.SkipBlanks();
    if (reader.Peek() == '}') {
        reader.Expect('}', "");
    } else {
        do {
            std::string key = reader.String();
            reader.Expect(':', "a \":\" expected after the key");
            reader.SkipBlanks();
            const TextField* field = nullptr;
            for (const TextField& known : kTextFields) {
                if (known.key == key) field = &known;
            }
            if (field != nullptr) {
                if (reader.Peek() != '"') reader.Fail("\"" + key + "\" must be a text");
                std::string text = reader.String();
                if (field->member == &ListingEntry::phone) text = RemoveBlanks(text);
                entry.*(field->member) = FieldText(text, field->width);
                if (field->member == &ListingEntry::name) named = true;
            } else if (key == "comments") {
                reader.Expect('[', "\"comments\" must be a list of texts in []");
                reader.SkipBlanks();
                std::size_t line = 0;
                if (reader.Peek() == ']') {
                    reader.Expect(']', "");
                } else {
                    do {
                        reader.SkipBlanks();
                        if (reader.Peek() != '"') reader.Fail("a comment line must be a text");
                        std::string text = reader.String();
                        // Lines past the entry's three are dropped, as a longer line is cut.
                        if (line < entry.comments.size())
                            entry.comments[line] = FieldText(text, kCommentWidth);
                        ++line;
                    } while (reader.Comma(']'));
                }
            } else if (key == "number") {
                // Renumbering gives the entry its place; the number is only checked as one.
                reader.Number();
            } else {
                reader.SkipValue(1);
            }
        } while (reader.Comma('}'));
    }
    if (!named) Reader::FailAt(start, "an entry without a \"name\"");
    // The poster as the file gives it, the importing sysop's name where it gives none.
    if (entry.poster.find_first_not_of(' ') == std::string::npos) {
        entry.poster = std::string(posterName.substr(0, kPosterWidth));
    }
    return entry;
}

// Line and column (from 1, columns in characters) of a byte offset.
JsonFault FaultAt(std::string_view text, const Fault& fault) {
    JsonFault out;
    out.what = fault.what;
    out.line = 1;
    out.column = 1;
    // The byte order mark is no character an editor shows.
    for (std::size_t i = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
         i < fault.at && i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++out.line;
            out.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++out.column;
        }
    }
    return out;
}

} // namespace

JsonListing ReadJsonListing(std::string_view text, std::string_view posterName) {
    JsonListing listing;
    Reader reader(text);
    try {
        // A byte order mark, as some editors write one before UTF-8 text.
        if (text.starts_with(kByteOrderMark)) reader.Skip(kByteOrderMark.size());
        reader.Expect('[', "a JSON listing starts with \"[\"");
        reader.SkipBlanks();
        if (reader.Peek() == ']') {
            reader.Expect(']', "");
        } else {
            do {
                reader.SkipBlanks();
                if (listing.records.size() == static_cast<std::size_t>(kMaxEntries))
                    reader.Fail("more than 32767 entries");
                listing.records.push_back(EncodeEntry(ReadEntryObject(reader, posterName)));
            } while (reader.Comma(']'));
        }
        reader.SkipBlanks();
        if (!reader.AtEnd()) reader.Fail("more after the closing \"]\"");
    } catch (const Fault& fault) {
        listing.records.clear();
        listing.fault = FaultAt(text, fault);
    }
    return listing;
}
