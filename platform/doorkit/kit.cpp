// The kit's start: its one state (settings, call data, link, watch), the environment settings
// it reads, the test hooks, and the DESQview stand-in.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace kit {

State& S() {
    static State state;
    return state;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

namespace {

bool NamesUtf8(const std::string& value) {
    std::string lower = LowerAscii(value);
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// DOORKIT_CHARSET: nullopt when unset or not one of the two names.
std::optional<bool> CharsetSetting() {
    std::string value = LowerAscii(Environment("DOORKIT_CHARSET"));
    if (value == "utf8" || value == "utf-8") return true;
    if (value == "cp437") return false;
    return std::nullopt;
}

} // namespace

// The locale variables in the order the C library consults them, without calling setlocale:
// the first one set decides.
bool LocaleIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = Environment(name);
        if (!value.empty()) return NamesUtf8(value);
    }
    return false;
}

} // namespace kit

using namespace kit;

Settings& Config() {
    return S().settings;
}
CallData& Call() {
    return S().call;
}
ExitInfo& Ending() {
    return S().exitInfo;
}
WatchTimes& Times() {
    return S().times;
}

void Init() {
    State& s = S();
    RestoreDescriptors(true);
    CloseLink();
    auto exitFunction = std::move(s.exitFunction);
    s = State{};
    s.exitFunction = std::move(exitFunction);

    InstallSignalHandlers();
    DrainSignals();

    s.callerUtf8 = CharsetSetting().value_or(false);
    // In local mode the terminal is the sysop's: DOORKIT_CHARSET when set, else its locale.
    s.localeUtf8 = LocaleIsUtf8();
    s.localUtf8 = CharsetSetting().value_or(s.localeUtf8);

    std::string idle = Environment("DOORKIT_IDLE");
    char* end = nullptr;
    long seconds = std::strtol(idle.c_str(), &end, 10);
    if (!idle.empty() && end && *end == '\0' && seconds > 0)
        s.idleLimit = std::chrono::seconds(seconds);

    LogSettings();
    ChooseEarlyLocalScreen();
    s.idleStart = Clock::now();
}

void SetExitFunction(std::function<void(int)> exitFunction) {
    S().exitFunction = std::move(exitFunction);
}

DesqviewVersion QueryDesqview() {
    return {};
}

void ReleaseTimeSlice() {}

} // namespace doorkit
