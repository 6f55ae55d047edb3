// What tests (and a host that hands over its own descriptors) use beyond the door services: a
// link over arbitrary descriptors, a replaceable last step of the exit path, and shorter times
// for the watch.
#pragma once

#include <chrono>
#include <functional>

namespace doorkit {

struct LinkDescriptors {
    int Input = -1;       // keys of the caller (in local mode: the local keyboard)
    int Output = -1;      // bytes to the caller (in local mode: the local screen)
    int LocalScreen = -1; // remote mode: the local screen, or -1 for none
    bool Local = false;   // local mode: Input/Output are the sysop's terminal
    bool Utf8 = false;    // the caller's side takes UTF-8 (the local screen follows in local mode)
};
// Uses these descriptors as the caller's link instead of the one GetDorinfo would open. The kit
// does not close them; it puts terminals in raw mode and restores them like its own.
void AttachLink(const LinkDescriptors& link);

// A step before the last of every end, given the exit status; none by default, and the end then
// throws a ProgramEnd. A test may give one that throws its own exception; one that returns
// leaves the ProgramEnd to be thrown.
void SetExitFunction(std::function<void(int)> exitFunction);

struct WatchTimes {
    std::chrono::milliseconds Minute{60000};      // one step of the minutes-left countdown
    std::chrono::milliseconds OutputStall{60000}; // output not taken for this long ends with 7
    std::chrono::milliseconds EscapeWait{150};    // a lone Escape is a key after this long
};
// Init() puts the defaults back.
WatchTimes& Times();

} // namespace doorkit
