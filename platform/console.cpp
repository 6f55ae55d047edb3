// The PC text console on POSIX: picks terminal or plain mode, keeps the cell model, shows it on
// an ANSI terminal by sending the cells that changed since the last flush, or writes the same
// texts as plain lines; decodes keys (escape sequences, UTF-8) and edits lines; ends the program
// on Ctrl-C with "^C" and status 255, and leaves the terminal as it found it.
#include "platform/console.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

#include "platform/console_device.h"
#include "platform/console_screen.h"
#include "platform/cp437.h"
#include "platform/program_end.h"

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes of an escape sequence come together; a lone Escape is one with nothing behind it
// within this time.
constexpr int kSequenceWaitMs = 100;
// Long output without key waits is still shown as it goes.
constexpr auto kFlushInterval = std::chrono::milliseconds(50);
constexpr int kEndOfInput = -1;
constexpr int kNoByteYet = -2;

struct State {
    bool started = false;
    bool terminal = false;
    bool utf8 = false;
    bool finished = false;
    Screen screen;
    std::string out;
    Clock::time_point lastFlush = Clock::now();
    // Terminal mode: what the terminal shows, its cursor (0: not known) and its colours.
    std::array<std::array<Cell, kColumns>, kRows> shown{};
    int shownColumn = 0, shownRow = 0;
    int shownAttribute = -1;
    bool bell = false;
    // Plain mode: the screen row of the line being written, how many columns it holds, and the
    // columns of it before the window's left edge on that row (text that went on past the edge).
    int plainRow = 0;
    int plainLength = 0;
    int plainOffset = 0;
    // The last character wrapped at the window's edge: what follows goes on with the same line,
    // unless the cursor is placed anew first; `wrapOffset` is that row's plainOffset.
    bool wrapPending = false;
    int wrapOffset = 0;
    // Draw: the cells change, plain mode writes nothing.
    bool drawing = false;
    // Keys: bytes read ahead and given back, and whether the last byte was a CR (CR LF is one
    // Enter).
    std::string pushedBack;
    bool lastWasCr = false;
};

State& S() {
    // Never destroyed: the exit hook runs after static objects may be gone.
    static State* state = new State;
    return *state;
}

bool LocaleIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string text;
        for (const char* p = value; *p; ++p)
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
    }
    return false;
}

// The PC shows the control bytes as symbols; a terminal would act on them instead.
constexpr const char* kControlGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};

void AppendGlyph(std::string& out, unsigned char character) {
    State& s = S();
    if (character == 0) {
        out += ' ';
    } else if (character < 32 || character == 127) {
        if (!s.utf8) {
            out += '?';
        } else {
            out += character == 127 ? "⌂" : kControlGlyphs[character];
        }
    } else if (s.utf8 && character >= 128) {
        char byte = static_cast<char>(character);
        out += cp437::ToUtf8(std::string_view(&byte, 1));
    } else {
        out += static_cast<char>(character);
    }
}

// ---- Terminal mode ----

// PC colour numbers in the order of the ANSI colour numbers.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsBlank(unsigned char character) {
    return character == ' ' || character == 0;
}

// A blank looks the same in any foreground.
bool LooksAlike(const Cell& a, const Cell& b) {
    if (a.character != b.character) return false;
    if (a.attribute == b.attribute) return true;
    return IsBlank(a.character) && (a.attribute & 0x70) == (b.attribute & 0x70);
}

void SendCursor(State& s, int column, int row) {
    if (s.shownColumn == column && s.shownRow == row) return;
    s.out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    s.shownColumn = column;
    s.shownRow = row;
}

void SendAttribute(State& s, int attribute) {
    if (s.shownAttribute == attribute) return;
    int foreground = attribute & 15;
    int background = (attribute >> 4) & 7;
    int fg = foreground < 8 ? 30 + kAnsiOfPc[foreground] : 90 + kAnsiOfPc[foreground - 8];
    // The reset first: some terminals keep a bright foreground as bold otherwise.
    s.out +=
        "\x1b[0;" + std::to_string(fg) + ';' + std::to_string(40 + kAnsiOfPc[background]) + 'm';
    s.shownAttribute = attribute;
}

// A few unchanged cells before the next change are cheaper sent again than jumped over, when
// they need no change of colours.
void SkipShortGap(State& s, int column, int row) {
    constexpr int kLongestGap = 6;
    int from = s.shownColumn;
    if (s.shownRow != row || from < 1 || column <= from || column - from > kLongestGap) return;
    for (int c = from; c < column; ++c) {
        const Cell& cell = s.screen.At(c, row);
        bool sameColours = cell.attribute == s.shownAttribute ||
                           (IsBlank(cell.character) && s.shownAttribute >= 0 &&
                            (s.shownAttribute & 0x70) == (cell.attribute & 0x70));
        if (!sameColours) return;
    }
    for (int c = from; c < column; ++c) AppendGlyph(s.out, s.screen.At(c, row).character);
    s.shownColumn = column;
}

// Sends the cells that differ from what the terminal shows, then the cursor.
void Render(State& s) {
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& cell = s.screen.At(c, r);
            Cell& shown = s.shown[r - 1][c - 1];
            if (LooksAlike(cell, shown)) continue;
            SkipShortGap(s, c, r);
            SendCursor(s, c, r);
            bool sameBackground =
                s.shownAttribute >= 0 && (s.shownAttribute & 0x70) == (cell.attribute & 0x70);
            if (!IsBlank(cell.character) || !sameBackground) SendAttribute(s, cell.attribute);
            AppendGlyph(s.out, cell.character);
            shown = cell;
            // At the last column the terminal's cursor waits to wrap; place it anew next time.
            s.shownColumn = c < kColumns ? c + 1 : 0;
        }
    }
    SendCursor(s, s.screen.column, s.screen.row);
    if (s.bell) s.out += '\a';
    s.bell = false;
}

// ---- Plain mode ----

// Whether the screen's changes go out as plain text.
bool PlainText(const State& s) {
    return !s.terminal && !s.drawing;
}

void PlainEndLine(State& s) {
    s.out += '\n';
    s.plainLength = 0;
    s.plainOffset = 0;
    s.wrapPending = false;
}

// Makes the cursor's row the line being written: text that went on past the window's edge stays
// on its line, a character on another row starts a new one.
void PlainFollowCursor(State& s) {
    if (s.wrapPending) {
        s.wrapPending = false;
        s.plainOffset = s.wrapOffset;
    } else if (s.plainLength > 0 && s.screen.row != s.plainRow) {
        PlainEndLine(s);
    }
    s.plainRow = s.screen.row;
}

// The cursor's column in the line being written.
int PlainColumn(const State& s) {
    return (s.wrapPending ? s.wrapOffset : s.plainOffset) + s.screen.column;
}

// After a character wrapped from `columnBefore` to the next row (or the same, scrolled).
void PlainWrapped(State& s, int columnBefore) {
    s.wrapPending = true;
    s.wrapOffset = s.plainOffset + columnBefore + 1 - s.screen.column;
}

// The cursor placed anew: a wrap no longer carries its line on.
void PlainCursorPlaced(State& s) {
    if (!s.wrapPending) return;
    s.wrapPending = false;
    s.plainRow = -1;
}

// A character in plain mode: a column already written on this line (a mark redrawn in place) is
// not written again; a jump to the right is filled with blanks.
void PlainCharacter(State& s, unsigned char character) {
    PlainFollowCursor(s);
    const int column = PlainColumn(s);
    if (column <= s.plainLength) return;
    s.out.append(static_cast<std::size_t>(column - 1 - s.plainLength), ' ');
    AppendGlyph(s.out, character);
    s.plainLength = column;
}

// ---- Common ----

void SendOut(State& s) {
    if (s.terminal) Render(s);
    if (!s.out.empty()) device::Write(s.out);
    s.out.clear();
    s.lastFlush = Clock::now();
}

void Finish() {
    State& s = S();
    if (!s.started || s.finished) return;
    s.finished = true;
    if (s.terminal) {
        Render(s);
        s.out += "\x1b[0m";
        if (s.screen.column > 1) s.out += "\r\n";
    } else if (s.plainLength > 0) {
        s.out += '\n';
    }
    device::Write(s.out);
    s.out.clear();
    device::RestoreKeyboard();
}

std::terminate_handler gPreviousTerminate = nullptr;

void FinishAndTerminate() {
    Finish();
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

void EnsureStarted() {
    if (!S().started) Init();
}

void Break();

void CheckBreak() {
    if (device::BreakRequested()) Break();
}

// How many characters from `at` are printable ASCII, at most `limit`.
std::size_t PrintableRun(std::string_view text, std::size_t at, std::size_t limit) {
    const std::size_t end = std::min(text.size(), at + limit);
    std::size_t k = at;
    // Eight at a time while no byte of them is below 32 (a borrow into its top bit) or above
    // 126 (its top bit, or one carried into it).
    constexpr std::uint64_t kEach = 0x0101010101010101, kTops = 0x8080808080808080;
    for (std::uint64_t word; k + 8 <= end; k += 8) {
        std::memcpy(&word, text.data() + k, 8);
        if ((((word - kEach * 32) & ~word) | (word + kEach) | word) & kTops) break;
    }
    // 32 to 126: one unsigned comparison.
    while (k < end && static_cast<unsigned char>(text[k] - 32) < 95) ++k;
    return k - at;
}

// Printable ASCII characters on the cursor's row, short of its last column: what
// PlainCharacter and PutCharacter do for each of them, done for all at once. A tool's import
// writes tens of thousands of lines, and one character at a time they cost more than the files.
void WriteRun(State& s, std::string_view run) {
    Screen& screen = s.screen;
    const int column = screen.column;
    const int last = column + static_cast<int>(run.size()) - 1;
    if (PlainText(s)) {
        PlainFollowCursor(s);
        const int from = PlainColumn(s);
        const int to = from + static_cast<int>(run.size()) - 1;
        if (to > s.plainLength) {
            // Columns this line already holds are not written again.
            std::size_t skip = 0;
            if (from <= s.plainLength) {
                skip = static_cast<std::size_t>(s.plainLength - from + 1);
            } else {
                s.out.append(static_cast<std::size_t>(from - 1 - s.plainLength), ' ');
            }
            s.out.append(run.substr(skip));
            s.plainLength = to;
        }
    }
    Cell* cells = &screen.At(column, screen.row);
    const unsigned char attribute = screen.attribute;
    for (std::size_t k = 0; k < run.size(); ++k) {
        cells[k].character = static_cast<unsigned char>(run[k]);
        cells[k].attribute = attribute;
    }
    screen.column = last + 1;
}

void WriteBytes(std::string_view text) {
    State& s = S();
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The last column of the row is left to PutCharacter, which wraps and scrolls.
        const int room = s.screen.right - s.screen.column;
        if (room > 1) {
            const std::size_t run = PrintableRun(text, at, static_cast<std::size_t>(room));
            if (run > 1) {
                WriteRun(s, text.substr(at, run));
                at += run - 1;
                continue;
            }
        }
        auto character = static_cast<unsigned char>(text[at]);
        switch (character) {
        case 7: s.bell = s.terminal; break;
        case 8: BackSpace(s.screen); break;
        case 10:
            CarriageReturn(s.screen);
            LineFeed(s.screen);
            if (PlainText(s)) PlainEndLine(s);
            break;
        case 13: CarriageReturn(s.screen); break;
        default: {
            if (PlainText(s)) PlainCharacter(s, character);
            const int rowBefore = s.screen.row;
            const int columnBefore = s.screen.column;
            PutCharacter(s.screen, character);
            // The 80 x 25 cells wrap at the window's edge; a plain line does not.
            if (PlainText(s) && (s.screen.row != rowBefore || s.screen.column < columnBefore)) {
                PlainWrapped(s, columnBefore);
            }
        }
        }
    }
}

// The clock as of the kernel's last tick, which is read without asking the kernel: it is read
// after every write (a tool's import writes tens of thousands of lines), and a few milliseconds
// are nothing to a flush every 50.
Clock::time_point CoarseNow() {
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return Clock::now();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

void MaybeFlush() {
    State& s = S();
    if (s.out.size() > 16384 || CoarseNow() - s.lastFlush >= kFlushInterval) SendOut(s);
}

void Break() {
    device::ClearBreak();
    WriteBytes("^C\n");
    SendOut(S());
    throw ProgramEnd{255};
}

// The next input byte, kNoByteYet when none came within `timeoutMs`, or kEndOfInput.
int NextByte(int timeoutMs) {
    State& s = S();
    if (!s.pushedBack.empty()) {
        auto byte = static_cast<unsigned char>(s.pushedBack.back());
        s.pushedBack.pop_back();
        return byte;
    }
    for (;;) {
        unsigned char byte = 0;
        switch (device::ReadByte(byte, timeoutMs)) {
        case device::Got::Byte: return byte;
        case device::Got::End: return kEndOfInput;
        case device::Got::Timeout: return kNoByteYet;
        case device::Got::Interrupted: CheckBreak(); break;
        }
    }
}

void PushBack(int byte) {
    if (byte >= 0) S().pushedBack += static_cast<char>(byte);
}

// After an Escape: a lone Escape is 27; an arrow or function key's sequence, or Alt with a key,
// is read whole and is 0.
unsigned char EscapeKey() {
    int next = NextByte(kSequenceWaitMs);
    if (next < 0) return 27;
    if (next == 27) {
        PushBack(next);
        return 27;
    }
    if (next == '[') {
        int byte = NextByte(kSequenceWaitMs);
        // The Linux console's F1 to F5: ESC [ [ and a letter.
        if (byte == '[') {
            NextByte(kSequenceWaitMs);
            return 0;
        }
        for (int count = 0; byte >= 0x20 && byte <= 0x3F && count < 32; ++count) {
            byte = NextByte(kSequenceWaitMs);
        }
        if (byte < 0x40 || byte > 0x7E) PushBack(byte);
        return 0;
    }
    if (next == 'O') {
        NextByte(kSequenceWaitMs);
        return 0;
    }
    if (next < 0x20 || next > 0x7E) {
        PushBack(next);
        return 27;
    }
    return 0;
}

// A typed UTF-8 character as its code page 437 byte, or 0 when the code page lacks it.
unsigned char Utf8Key(int lead) {
    if (lead < 0xC2 || lead > 0xF4) return 0;
    cp437::Utf8Decoder decoder;
    std::optional<char32_t> character = decoder.Feed(static_cast<unsigned char>(lead));
    for (int count = 0; !character && count < 3; ++count) {
        int byte = NextByte(kSequenceWaitMs);
        if (byte < 0) return 0;
        if ((byte & 0xC0) != 0x80) {
            PushBack(byte);
            return 0;
        }
        character = decoder.Feed(static_cast<unsigned char>(byte));
    }
    if (!character) return 0;
    return cp437::FromUnicode(*character).value_or(0);
}

std::optional<unsigned char> NextKey() {
    State& s = S();
    for (;;) {
        int byte = NextByte(-1);
        if (byte == kEndOfInput) return std::nullopt;
        bool afterCr = s.lastWasCr;
        s.lastWasCr = byte == 13;
        switch (byte) {
        case 3: Break(); break;
        case 10:
            if (afterCr) continue;
            return 13;
        case 27: return EscapeKey();
        case 127: return 8; // the Backspace key of most terminals
        default:
            if (byte >= 0x80 && s.utf8) return Utf8Key(byte);
            return static_cast<unsigned char>(byte);
        }
    }
}

// Takes back the last echoed character of a line being typed, across a wrap too.
void EraseEcho(Screen& screen) {
    if (screen.column > screen.left) {
        --screen.column;
    } else if (screen.row > screen.top) {
        --screen.row;
        screen.column = screen.right;
    } else {
        return;
    }
    screen.At(screen.column, screen.row) = {' ', screen.attribute};
}

} // namespace

void Init(bool screenToStandardError) {
    State& s = S();
    if (s.started) return;
    int screenFd = screenToStandardError ? 2 : 1;
    s.started = true;
    s.terminal = device::IsAnsiTerminal(screenFd);
    s.utf8 = LocaleIsUtf8();
    device::Open(screenFd);
    std::atexit(Finish);
    gPreviousTerminate = std::set_terminate(FinishAndTerminate);
    if (s.terminal) {
        // Setting the PC's text mode cleared the screen; the terminal's normal screen is kept
        // (no alternate screen), so what a command printed stays after it ends.
        s.out += "\x1b[0m\x1b[H\x1b[2J";
        s.shownColumn = 1;
        s.shownRow = 1;
    }
}

bool IsTerminal() {
    EnsureStarted();
    return S().terminal;
}

void SetForeground(int colour) {
    Screen& screen = S().screen;
    screen.attribute = static_cast<unsigned char>((screen.attribute & 0x70) | (colour & 15));
}

void SetBackground(int colour) {
    Screen& screen = S().screen;
    screen.attribute = static_cast<unsigned char>((screen.attribute & 0x0F) | ((colour & 7) << 4));
}

void SetAttribute(int value) {
    S().screen.attribute = static_cast<unsigned char>(value & 0x7F);
}

int Foreground() {
    return S().screen.attribute & 15;
}

int Background() {
    return (S().screen.attribute >> 4) & 7;
}

void Window(int left, int top, int right, int bottom) {
    SetWindow(S().screen, left, top, right, bottom);
    PlainCursorPlaced(S());
}

void ClearScreen() {
    EnsureStarted();
    CheckBreak();
    State& s = S();
    ClearWindow(s.screen);
    PlainCursorPlaced(s);
    if (!s.terminal && s.plainLength > 0) PlainEndLine(s);
    MaybeFlush();
}

void ClearToEndOfLine() {
    EnsureStarted();
    CheckBreak();
    State& s = S();
    ClearToEndOfRow(s.screen);
    // Text that was shown on this line is gone; what comes next is a new text.
    if (!s.terminal && s.plainLength > 0 && !s.wrapPending && s.screen.row == s.plainRow &&
        PlainColumn(s) <= s.plainLength) {
        PlainEndLine(s);
    }
    MaybeFlush();
}

void GotoXY(int column, int row) {
    MoveCursor(S().screen, column, row);
    PlainCursorPlaced(S());
}

int WhereX() {
    const Screen& screen = S().screen;
    return screen.column - screen.left + 1;
}

int WhereY() {
    const Screen& screen = S().screen;
    return screen.row - screen.top + 1;
}

void Write(std::string_view text) {
    EnsureStarted();
    CheckBreak();
    WriteBytes(text);
    MaybeFlush();
}

void Draw(std::string_view text) {
    EnsureStarted();
    CheckBreak();
    State& s = S();
    s.drawing = true;
    WriteBytes(text);
    s.drawing = false;
    MaybeFlush();
}

void EndLine() {
    EnsureStarted();
    State& s = S();
    const bool midLine = s.terminal ? s.screen.column > s.screen.left : s.plainLength > 0;
    if (midLine) WriteBytes("\n");
}

void WriteLine(std::string_view text) {
    EnsureStarted();
    CheckBreak();
    WriteBytes(text);
    WriteBytes("\n");
    MaybeFlush();
}

void AlsoToStandardError(std::string_view line) {
    EnsureStarted();
    State& s = S();
    if (s.terminal) return;
    SendOut(s);
    std::string text;
    for (char c : line) AppendGlyph(text, static_cast<unsigned char>(c));
    text += '\n';
    device::WriteError(text);
}

void Flush() {
    EnsureStarted();
    CheckBreak();
    SendOut(S());
}

std::optional<unsigned char> ReadKey() {
    Flush();
    return NextKey();
}

std::optional<std::string> ReadLine(std::size_t maxLength) {
    State& s = S();
    std::string text;
    bool typed = false;
    for (;;) {
        Flush();
        std::optional<unsigned char> key = NextKey();
        if (!key) {
            if (!typed) return std::nullopt;
            break; // a last line without its line end
        }
        typed = true;
        if (*key == 13) break;
        if (*key == 8) {
            if (text.empty()) continue;
            text.pop_back();
            if (s.terminal) EraseEcho(s.screen);
            continue;
        }
        if (*key < 32 || text.size() >= maxLength) continue;
        text += static_cast<char>(*key);
        if (s.terminal) WriteBytes(text.substr(text.size() - 1));
    }
    // Without a terminal the line is shown once it is complete, not keystroke by keystroke.
    if (!s.terminal) WriteBytes(text);
    WriteLine();
    return text;
}

void Delay(int milliseconds) {
    Flush();
    device::Sleep(milliseconds);
    CheckBreak();
}

Cell CellAt(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return {};
    return S().screen.At(column, row);
}

std::string RowText(int row) {
    std::string text;
    for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(CellAt(c, row).character);
    return text;
}

void StartForTest(std::string input, bool utf8) {
    State& s = S();
    s = State{};
    s.started = true;
    s.utf8 = utf8;
    device::UseMemory(std::move(input));
}

std::string TakeOutput() {
    Flush();
    return device::TakeMemoryOutput();
}

std::string TakeErrorOutput() {
    return device::TakeMemoryErrors();
}

} // namespace console
