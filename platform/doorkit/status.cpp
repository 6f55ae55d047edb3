// The local status display on rows 24 and 25: what it shows (caller, location, node, security,
// minutes left, time, terminal mode, speed and ProgramName), the scroll region that keeps the
// door's text on rows 1 to 23 beneath it, and its removal. The caller never sees it.
#include <string>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {
namespace {

// Drop file texts are outside bytes: a control character must not act on the local screen.
std::string Printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    }
    return text;
}

std::string RemovalBytes() {
    return "\x1b"
           "7\x1b[r\x1b[24;1H\x1b[0m\x1b[2K\x1b[25;1H\x1b[2K\x1b"
           "8";
}

} // namespace

// Saves and restores the cursor and colours around the drawing (ESC 7, ESC 8), so the door's
// text goes on where it was. Setting the scroll region homes the cursor, which ESC 8 undoes.
std::string StatusLineBytes() {
    State& s = S();
    const CallData& call = s.call;
    std::string mode = call.RipOn ? "RIP" : call.AnsiOn ? "ANSI" : "ASCII";
    std::string top = AlignLeft(" " + call.CallerName + "  " + call.CallerLocation, 66) +
                      AlignRight("Node " + s.settings.NodeNumber, 13) + " ";
    std::string bottom =
        AlignLeft(" Security " + WordText(call.SecurityLevel) + "   Left " +
                      IntText(static_cast<std::int16_t>(call.MinutesLeft)) + " min   " +
                      TimeText().substr(0, 5) + "   " + mode + "   " + call.SpeedText,
                  59) +
        AlignRight(s.settings.ProgramName, 20) + " ";
    std::string bytes = "\x1b"
                        "7";
    if (!s.scrollRegionSet) {
        bytes += "\x1b[1;23r";
        s.scrollRegionSet = true;
    }
    bytes += "\x1b[24;1H" + ColorSequence(1, 15, 0) + Printable(top);
    bytes += "\x1b[25;1H" + ColorSequence(7, 0, 0) + Printable(bottom);
    bytes += "\x1b"
             "8";
    return bytes;
}

void RefreshStatusIfDue() {
    State& s = S();
    if (!s.statusShown || !s.settings.StatusLineOn) return;
    if (Clock::now() - s.statusMinute >= s.times.Minute) UpdateStatusLine();
}

} // namespace kit

void UpdateStatusLine() {
    using namespace kit;
    State& s = S();
    if (s.settings.StatusLineOn) {
        s.statusShown = true;
        s.statusMinute = Clock::now();
        EmitLocal(StatusLineBytes());
    } else if (s.statusShown) {
        s.statusShown = false;
        s.scrollRegionSet = false;
        EmitLocal(RemovalBytes());
    }
}

} // namespace doorkit
