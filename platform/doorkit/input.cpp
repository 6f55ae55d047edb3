// Keys and lines: the key parser (escape sequences read whole, CR LF as one Enter, UTF-8 keys
// folded into code page 437), the key wait that runs the watch and blocks in poll, ReadKey, and
// InputLine with its carry-over of the word being typed past a full line, or the drop of that
// word and the keys typed with it.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

constexpr unsigned char kEscape = 27;
constexpr unsigned char kCtrlC = 3;
// Zmodem's ZDLE: a caller's file transfer program may repeat its closing header after the
// transfer has ended, and its letters must not reach the door as commands.
constexpr unsigned char kZdle = 24;
// A sequence this long is not a key of any terminal: drop it and start over.
constexpr int kLongestSequence = 32;
// A sequence that began but never ended is dropped after this long.
constexpr std::chrono::milliseconds kSequenceWait{1000};

} // namespace

void KeyParser::Reset() {
    decoder_.Reset();
    lead_.reset();
    state_ = State::Normal;
    sequenceLength_ = 0;
    afterCarriageReturn_ = false;
    keys_.clear();
}

unsigned char KeyParser::TakeKey() {
    unsigned char key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyParser::Key(unsigned char byte) {
    // Telnet sends Enter as CR LF or CR NUL: the second byte is part of the same key.
    if (afterCarriageReturn_) {
        afterCarriageReturn_ = false;
        if (byte == '\n' || byte == 0) return;
    }
    if (byte == 0) return;
    if (byte == '\r' || byte == '\n') {
        afterCarriageReturn_ = byte == '\r';
        keys_.push_back('\r');
        return;
    }
    keys_.push_back(byte);
}

namespace {

// The lead bytes of two-byte UTF-8 sequences are box characters in code page 437, which no
// field takes, so a code page 437 caller's typing means what it did.
bool MayLeadUtf8Letter(unsigned char byte) {
    return byte >= 0xC2 && byte <= 0xDF;
}

// The code page 437 letter that a two-byte UTF-8 sequence spells, if it spells one.
std::optional<unsigned char> Utf8Letter(unsigned char lead, unsigned char next) {
    if ((next & 0xC0) != 0x80) return std::nullopt;
    char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
    std::optional<unsigned char> mapped = cp437::FromUnicode(c);
    if (mapped && cp437::IsAccentedLetter(*mapped)) return mapped;
    return std::nullopt;
}

} // namespace

void KeyParser::Feed(unsigned char byte, Clock::time_point now) {
    if (!utf8_) {
        if (lead_) {
            unsigned char lead = *lead_;
            lead_.reset();
            if (std::optional<unsigned char> letter = Utf8Letter(lead, byte))
                return FeedDecoded(*letter, now);
            FeedDecoded(lead, now);
        }
        if (MayLeadUtf8Letter(byte)) {
            lead_ = byte;
            leadStart_ = now;
            return;
        }
        return FeedDecoded(byte, now);
    }
    std::optional<char32_t> c = decoder_.Feed(byte);
    if (!c) return;
    // A character that code page 437 lacks is no key.
    if (std::optional<unsigned char> mapped = cp437::FromUnicode(*c)) FeedDecoded(*mapped, now);
}

void KeyParser::FeedDecoded(unsigned char byte, Clock::time_point now) {
    switch (state_) {
    case State::Normal:
        if (byte == kEscape || byte == kZdle) {
            state_ = byte == kEscape ? State::Escape : State::Zmodem;
            sequenceStart_ = now;
            sequenceLength_ = 1;
            return;
        }
        return Key(byte);
    case State::Zmodem:
        // A header runs to its line end (CR, LF, or LF with the parity bit); a run of
        // cancels is dropped with it.
        if (byte == '\r' || byte == '\n' || byte == 0x8A) {
            state_ = State::Normal;
            afterCarriageReturn_ = byte == '\r';
        } else if (++sequenceLength_ > kLongestSequence) {
            state_ = State::Normal;
        }
        return;
    case State::Escape:
        if (byte == '[') {
            state_ = State::Csi;
            ++sequenceLength_;
        } else if (byte == 'O') {
            state_ = State::Ss3;
        } else if (byte == kEscape) {
            Key(kEscape); // the first Escape was a key; the second may start a sequence
            sequenceStart_ = now;
        } else if (byte < 0x20) {
            state_ = State::Normal; // Escape, then another control key: two keys
            Key(kEscape);
            Key(byte);
        } else {
            state_ = State::Normal; // Escape and a key at once: an Alt key, the kit's own
        }
        return;
    case State::Csi:
        // The Linux console's F1-F5 are ESC [ [ and one letter.
        if (byte == '[' && sequenceLength_ == 2) {
            state_ = State::CsiBracket;
            return;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            state_ = State::Normal;
            return;
        }
        if (byte < 0x20 || ++sequenceLength_ > kLongestSequence) {
            // Not part of any sequence: the sequence is dropped and the byte is a key again.
            state_ = State::Normal;
            if (byte < 0x20) FeedDecoded(byte, now);
        }
        return;
    case State::CsiBracket:
    case State::Ss3: state_ = State::Normal; return;
    }
}

std::optional<Clock::time_point> KeyParser::Deadline() const {
    std::optional<Clock::time_point> deadline;
    switch (state_) {
    case State::Normal: break;
    case State::Escape: deadline = sequenceStart_ + S().times.EscapeWait; break;
    default: deadline = sequenceStart_ + kSequenceWait; break;
    }
    if (lead_ && (!deadline || leadStart_ + kSequenceWait < *deadline))
        deadline = leadStart_ + kSequenceWait;
    return deadline;
}

void KeyParser::Expire(Clock::time_point now) {
    std::optional<Clock::time_point> deadline = Deadline();
    if (!deadline || now < *deadline) return;
    if (lead_ && now >= leadStart_ + kSequenceWait) {
        // Nothing followed: the box character it is.
        unsigned char lead = *lead_;
        lead_.reset();
        FeedDecoded(lead, now);
        deadline = Deadline();
        if (!deadline || now < *deadline) return;
    }
    if (state_ == State::Normal) return;
    if (state_ == State::Escape) Key(kEscape);
    state_ = State::Normal;
}

namespace {

// Reads what a source has; false when the source is gone (end of input or a hang-up).
bool ReadSource(Source& source, Clock::time_point now) {
    unsigned char buffer[512];
    for (;;) {
        ssize_t n = ReadIo(source.io, buffer, sizeof buffer);
        if (n > 0) {
            if (source.telnet) {
                std::string data, replies;
                source.codec.Receive(
                    std::string_view(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n)),
                    data, replies);
                for (char c : data) source.parser.Feed(static_cast<unsigned char>(c), now);
                if (!replies.empty()) EmitRaw(replies);
            } else {
                for (ssize_t i = 0; i < n; ++i) source.parser.Feed(buffer[i], now);
            }
            if (static_cast<std::size_t>(n) < sizeof buffer) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false; // 0: end of input; EIO: the terminal hung up
    }
}

// The next key any source holds; the sysop's Ctrl-C ends the program here.
std::optional<unsigned char> TakeAnyKey() {
    for (Source& source : S().sources) {
        if (!source.parser.HasKey()) continue;
        unsigned char key = source.parser.TakeKey();
        if (source.localKeyboard && key == kCtrlC) Terminate(255);
        return key;
    }
    return std::nullopt;
}

} // namespace

unsigned char WaitForKey() {
    State& s = S();
    FlushAll();
    ResetIdle();
    for (;;) {
        if (std::optional<unsigned char> key = TakeAnyKey()) {
            NoteKey();
            return *key;
        }
        WatchKeyWait();
        if (s.sources.empty()) {
            // No link (no drop file read, or a serial port that would not open): nothing will
            // ever come, so the wait is a lost carrier rather than a hang.
            if (!s.ending) Terminate(1);
            return '\r';
        }

        int timeout = WatchTimeout();
        Clock::time_point now = Clock::now();
        for (Source& source : s.sources) {
            if (auto deadline = source.parser.Deadline()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now);
                timeout = std::min(timeout, static_cast<int>(std::max<long long>(left.count(), 0)));
            }
        }
        std::vector<pollfd> fds;
        for (const Source& source : s.sources) fds.push_back({source.io.fd, POLLIN, 0});
        fds.push_back({SignalFd(), POLLIN, 0});
        int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) Terminate(1);
        now = Clock::now();
        if (fds.back().revents & POLLIN) DrainSignals();
        for (std::size_t i = 0; i < s.sources.size(); ++i) {
            Source& source = s.sources[i];
            short revents = fds[i].revents;
            bool alive = true;
            if (revents & (POLLIN | POLLHUP | POLLERR)) alive = ReadSource(source, now);
            if (revents & POLLNVAL) alive = false;
            if (!alive) {
                if (source.isLink && !s.ending) Terminate(1);
                if (source.isLink) return '\r';
                // The sysop's keyboard went away; the caller goes on.
                s.sources.erase(s.sources.begin() + static_cast<long>(i));
                break;
            }
            source.parser.Expire(now);
        }
    }
}

void DiscardInput() {
    State& s = S();
    // What arrives while the line is still settling belongs to the program that just ended.
    Clock::time_point start = Clock::now();
    Clock::time_point quietSince = start;
    const auto quiet = std::chrono::milliseconds(250);
    const auto longest = std::chrono::milliseconds(2000);
    while (Clock::now() - quietSince < quiet && Clock::now() - start < longest) {
        std::vector<pollfd> fds;
        for (const Source& source : s.sources) fds.push_back({source.io.fd, POLLIN, 0});
        if (fds.empty()) break;
        if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
        unsigned char buffer[512];
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            if (ReadIo(s.sources[i].io, buffer, sizeof buffer) > 0) quietSince = Clock::now();
        }
        if (std::any_of(fds.begin(), fds.end(), [](const pollfd& fd) {
                return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fd.revents & POLLIN);
            })) {
            break; // a hang-up: the next key wait reports it
        }
    }
    for (Source& source : s.sources) {
        source.parser.Reset();
        source.codec.Reset();
    }
}

} // namespace kit

using namespace kit;

void PurgeInput() {
    State& s = S();
    s.carryOver.clear();
    auto dropKeys = [&s] {
        for (Source& source : s.sources) {
            while (source.parser.HasKey()) {
                if (source.parser.TakeKey() == kCtrlC && source.localKeyboard) Terminate(255);
            }
        }
    };
    dropKeys();
    // What has arrived goes through the parser, so that a telnet negotiation is still answered
    // and an escape sequence cut by a read is still read whole. The rounds are bounded: a flood
    // must not keep the door here, away from its watch.
    for (int round = 0; round < 16; ++round) {
        std::vector<pollfd> fds;
        for (const Source& source : s.sources) fds.push_back({source.fd, POLLIN, 0});
        if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0) return;
        const Clock::time_point now = Clock::now();
        bool read = false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up is left for the next key wait to report.
            if ((fds[i].revents & POLLIN) && ReadSource(s.sources[i], now)) read = true;
        }
        dropKeys();
        if (!read) return;
    }
}

char ReadKey() {
    return static_cast<char>(WaitForKey());
}

std::string InputLine(int maxLength, int tabWidth, int colour, Overflow overflow) {
    State& s = S();
    std::size_t max = maxLength <= 0 ? 77 : static_cast<std::size_t>(std::min(maxLength, 255));
    int tab = tabWidth > 32 ? 8 : std::max(tabWidth, 0);
    if (colour >= 16 || colour < 0) colour = 7;
    constexpr std::size_t kCarryLimit = 35;

    SetColor(0, colour, 0);
    std::string line = s.carryOver.substr(0, max);
    s.carryOver.clear();
    if (!line.empty()) Emit(line, line);

    for (;;) {
        unsigned char key = WaitForKey();
        if (key == '\r') {
            NewLine();
            return line;
        }
        if (key == 8 || key == 15 || key == 16 || key == 127) {
            if (!line.empty()) {
                line.pop_back();
                Emit("\b \b", "\b \b");
            }
            continue;
        }
        if (key == '\t') {
            std::size_t blanks = std::min<std::size_t>(tab, max - std::min(max, line.size()));
            std::string added(blanks, ' ');
            line += added;
            Emit(added, added);
            continue;
        }
        // Letters beyond ASCII are taken as their code page 437 byte; box characters are not.
        if ((key < 32 || key > 126) && !cp437::IsAccentedLetter(key)) continue;
        char c = static_cast<char>(key);
        if (line.size() < max) {
            line += c;
            Emit(std::string_view(&c, 1), std::string_view(&c, 1));
            continue;
        }
        // The line is full: the word being typed moves on to the next line.
        std::size_t blank = line.rfind(' ');
        if (blank == std::string::npos) {
            line += c;
            Emit(std::string_view(&c, 1), std::string_view(&c, 1));
            NewLine();
            if (overflow == Overflow::Drop) DiscardInput();
            return line;
        }
        std::string word = line.substr(blank + 1);
        line.resize(blank + 1);
        std::string erase;
        for (std::size_t i = 0; i < word.size(); ++i) erase += "\b \b";
        if (!erase.empty()) Emit(erase, erase);
        word += c;
        NewLine();
        if (overflow == Overflow::CarryToNextLine) {
            s.carryOver = word.substr(0, kCarryLimit);
        } else {
            // Typing on would land in whatever prompt comes next: a menu, a question, a field
            // of another screen.
            DiscardInput();
        }
        return line;
    }
}

} // namespace doorkit
