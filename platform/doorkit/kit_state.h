// The kit's own state and the routines its files share: the link's sinks and key sources, the
// watch, the key parser and the output path. Not for the door: it includes doorkit.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

#include "platform/cp437.h"
#include "platform/doorkit/doorkit.h"
#include "platform/doorkit/doorkit_testing.h"
#include "platform/doorkit/telnet.h"

namespace doorkit::kit {

using Clock = std::chrono::steady_clock;

// Clears an ANSI screen and homes the cursor, which ESC[2J alone does not do on every terminal.
inline constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";

enum class LinkKind {
    None,   // not opened yet (before GetDorinfo), or could not be opened
    Local,  // COM0: the terminal is caller and local screen
    Stdio,  // remote caller on standard input and output
    Serial, // remote caller on the DOORKIT_PORT device, or on the terminal DOOR32.SYS names
    Telnet, // remote caller on the socket DOOR32.SYS names, spoken as telnet
};

// The link a drop file asks for. `fd` is the descriptor DOOR32.SYS hands over (a socket for
// Telnet, a terminal for Serial); -1 for Serial means the DOORKIT_PORT device.
struct LinkChoice {
    LinkKind kind = LinkKind::None;
    int fd = -1;
};

// Turns the bytes a terminal sends into keys: escape sequences read whole and dropped, CR LF
// and CR NUL as one Enter, UTF-8 folded into code page 437 where the character has a byte. A
// code page 437 parser still takes the two-byte UTF-8 form of a letter that code page 437 has:
// hosts translate the door's output for a UTF-8 caller but pass his keys on as he typed them.
class KeyParser {
  public:
    explicit KeyParser(bool utf8 = false) : utf8_(utf8) {}
    void Feed(unsigned char byte, Clock::time_point now);
    // Lets a lone Escape become a key, or drops a sequence that never ended, once its time is up.
    void Expire(Clock::time_point now);
    // When Expire has something to do.
    std::optional<Clock::time_point> Deadline() const;
    bool HasKey() const { return !keys_.empty(); }
    unsigned char TakeKey();
    void Reset();

  private:
    enum class State { Normal, Escape, Csi, CsiBracket, Ss3, Zmodem };
    void FeedDecoded(unsigned char byte, Clock::time_point now);
    void Key(unsigned char byte);

    bool utf8_;
    cp437::Utf8Decoder decoder_;
    // Code page 437: a byte that may lead a UTF-8 letter, held until the next one shows.
    std::optional<unsigned char> lead_;
    Clock::time_point leadStart_{};
    State state_ = State::Normal;
    int sequenceLength_ = 0;
    Clock::time_point sequenceStart_{};
    bool afterCarriageReturn_ = false;
    std::deque<unsigned char> keys_;
};

// How the kit reads and writes a descriptor without waiting and without touching its file
// status flags (io.cpp).
enum class IoMode {
    Own,    // a non-blocking open file of the kit's: opened by it, or the host's opened again
    Socket, // the host's socket, with MSG_DONTWAIT
    Polled, // the host's descriptor as it is, read or written once poll says it is ready
};
struct Io {
    int fd = -1;
    IoMode mode = IoMode::Own;
    bool owned = false;   // opened again by the kit: closed with the link
    bool chunked = false; // a terminal or pipe in Polled mode: written in small pieces
};
// The way to read (access O_RDONLY) or write (O_WRONLY) `fd`; `kitsOwn` for a descriptor the
// kit opened non-blocking itself.
Io OpenIo(int fd, int access, bool kitsOwn);
void CloseIo(Io& io);
// An outside program may have made the kit's own open file blocking: non-blocking again.
void MakeIoNonBlocking(const Io& io);
// read and write that never wait: -1 with EAGAIN when the descriptor is not ready.
ssize_t ReadIo(const Io& io, void* buffer, std::size_t size);
ssize_t WriteIo(const Io& io, const void* data, std::size_t size);

// Where output goes. `pending` holds what the descriptor has not taken yet.
struct Sink {
    int fd = -1; // the descriptor as handed over (an outside program gets it)
    Io io;
    bool utf8 = false;
    // Failures of the caller's link end the call (code 1 or 7); a failing local screen is dropped.
    bool isLink = false;
    bool dead = false;
    bool used = false; // something was sent: the end resets its colours
    std::string pending;
    Clock::time_point lastProgress{};
};

struct Source {
    Source(int fd_, bool isLink_, bool localKeyboard_, KeyParser parser_, bool telnet_ = false)
        : fd(fd_), isLink(isLink_), localKeyboard(localKeyboard_), parser(parser_),
          telnet(telnet_) {}
    int fd = -1; // the descriptor as handed over
    Io io;
    bool isLink = false;        // end of input here is a lost carrier
    bool localKeyboard = false; // Ctrl-C here is the sysop's Ctrl-Break
    KeyParser parser;
    bool telnet = false; // the bytes pass the telnet codec before the key parser
    TelnetCodec codec;
};

// A descriptor whose terminal mode the kit changed, to be put back at every end.
struct SavedDescriptor {
    int fd = -1;
    bool raw = false; // put in raw mode (a terminal the kit reads or writes as the link)
    bool terminal = false;
    termios mode{};
};

struct State {
    Settings settings;
    CallData call;
    ExitInfo exitInfo;
    WatchTimes times;

    LinkKind kind = LinkKind::None;
    bool attached = false; // the link came from AttachLink
    bool serialPortMissing = false;
    bool earlyStdio = false; // before the link: the drop file says a caller on standard output
    int serialFd = -1;
    bool ownsSerialFd = false; // opened by the kit (DOORKIT_PORT), not handed over by the host
    int ownedLocalFd = -1;     // DOORKIT_LOCAL, opened by the kit
    Sink caller;
    Sink local;
    std::vector<Source> sources;
    std::vector<SavedDescriptor> saved;

    bool callerUtf8 = false; // DOORKIT_CHARSET
    bool localUtf8 = false;  // the terminal of local mode: DOORKIT_CHARSET, else the locale
    bool localeUtf8 = false; // a local screen beside a remote caller follows the locale
    int localAttribute = 7;
    bool statusShown = false;
    bool scrollRegionSet = false;

    // the watch
    std::chrono::seconds idleLimit{300};
    Clock::time_point idleStart{};
    int idleBeeps = 0;
    bool clockRunning = false;
    Clock::time_point minuteStart{};
    Clock::time_point statusMinute{};

    std::string carryOver;
    std::optional<dos::FileLock> nodeClaim; // held while the door runs on its node

    bool ending = false;
    std::function<void(int)> exitFunction;
};
State& S();

// --- environment ---
std::string Environment(const char* name); // empty when unset
// Every DOORKIT_ setting as the kit finds it, to the debug log.
void LogSettings();
// Settings' words are taken in any case: A-Z to a-z.
std::string LowerAscii(std::string text);
bool LocaleIsUtf8();

struct DropFile;

// --- the link (link.cpp) ---
// The local screen before the link is opened, from a look at the drop file that will be read.
void ChooseEarlyLocalScreen();
// DOORKIT_LINK, the link the sysop sets over the drop file's comm type: Stdio, Telnet (the
// DOOR32.SYS socket) or Local; nullopt when unset. Another value is a DropFileFault.
std::optional<LinkKind> LinkSetting();
// The link a drop file asks for: DOORKIT_LINK; else local mode; DOOR32.SYS's socket or terminal
// when the handle is one in this process; the DOORKIT_PORT device; else standard input and
// output. A socket the setting asks for that is not there is a DropFileFault.
LinkChoice ChooseLink(const DropFile& drop);
// Opens the caller's link, unless one is attached.
void OpenLink(const LinkChoice& choice);
// Raw mode for a terminal the kit reads or writes as the link, remembering how it was.
void TakeDescriptor(int fd, bool rawMode);
// Puts every terminal the kit changed back in its original mode; `forget` drops the record, at
// the end of the program.
void RestoreDescriptors(bool forget);
// Raw mode again after an outside program, and the kit's own open files non-blocking.
void RetakeDescriptors();
void CloseLink();
// Carrier of a serial port: false only when the port says DCD is low.
bool CarrierPresent();

// --- output (output.cpp) ---
// Adds bytes for the caller and for the local screen, then pushes them as OutputBuffering says.
void Emit(std::string_view callerBytes, std::string_view localBytes);
void EmitLocal(std::string_view localBytes);
// Bytes for the caller exactly as given (telnet answers), pushed without waiting.
void EmitRaw(std::string_view callerBytes);
// Sends every pending byte; waits as long as the stall limit allows.
void FlushAll();
std::string ColorSequence(int background, int foreground, int blink);
// The bytes that clear the local text area (the status display is drawn again).
std::string LocalClearBytes();

// --- status line (status.cpp) ---
std::string StatusLineBytes();
// Redraws the status display once a minute while the door waits.
void RefreshStatusIfDue();

// --- the watch (watch.cpp) ---
void InstallSignalHandlers();
// An end signal also starts a timer that ends a door stuck where the watch never runs, killing
// the running program (SetRunningChild, 0 for none); the exit path cancels it once it is done.
void CancelStuckEndTimer();
void SetRunningChild(int pid);
int SignalFd();      // readable when a signal arrived
void DrainSignals(); // empties the signal descriptor (the flags stay)
// Called by the output path: signals, carrier, minutes left.
void WatchOutput();
// Called by key waits: also the exit semaphore and inactivity.
void WatchKeyWait();
// Milliseconds until the watch has something to do while waiting for a key.
int WatchTimeout();
void StartClock();
void NoteKey();
void ResetIdle();
bool HangupSignalled();
bool InterruptSignalled();
// A newer door asked for the node (SIGUSR1).
bool TakeoverSignalled();

// --- input (input.cpp) ---
unsigned char WaitForKey();
// Drops what the caller's side sends until it has been quiet for a moment (at most 2 s).
void DiscardInput();

// --- exit path (exit.cpp) ---
[[noreturn]] void EndProgram(int code, std::optional<RunTimeErrorInfo> error);

} // namespace doorkit::kit
