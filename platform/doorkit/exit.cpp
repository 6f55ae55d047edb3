// The one exit path: every end of the program (the door's own, a termination code of the watch,
// a run-time error) sends what is pending, sets the local colours to light grey on black, runs
// the ExitHook once, shows the platform's run-time error report when the hook left it, restores
// the terminals and unwinds to main with the code as status (10, the caller logged off, gives 0).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/doorkit/kit_state.h"
#include "platform/program_end.h"

namespace doorkit {
namespace kit {
namespace {

std::string HexWord(std::uint16_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

RunTimeErrorInfo InfoOf(const dos::RunTimeError& error) {
    return {error.Number(), error.Segment(), error.Offset(), error.Path(), error.Reason()};
}

// The platform's report, as every program's main gives it. For a caller on standard input and
// output, standard error is the caller's line too, so the report goes to the local screen.
void ReportRunTimeError(const RunTimeErrorInfo& error, bool toLocalScreen) {
    std::string report = "Runtime error " + std::to_string(error.Number) + " at " +
                         HexWord(error.Segment) + ":" + HexWord(error.Offset) + ".";
    std::string detail = error.Path.empty() ? error.Reason : error.Path + ": " + error.Reason;
    if (toLocalScreen) {
        WriteLocalLine(report);
        WriteLocalLine(detail);
        FlushAll();
    } else {
        std::string text = report + "\n" + detail + "\n";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    }
}

[[noreturn]] void Finish(int status) {
    State& s = S();
    bool stdioCaller = s.kind == LinkKind::Stdio || (s.kind == LinkKind::None && s.earlyStdio);
    std::optional<RunTimeErrorInfo> error = s.exitInfo.Error;
    if (error && stdioCaller) ReportRunTimeError(*error, true);
    FlushAll();
    if (s.statusShown || s.scrollRegionSet) {
        s.settings.StatusLineOn = false;
        s.statusShown = true;
        UpdateStatusLine();
    }
    if (s.local.used && !s.local.dead) EmitLocal("\x1b[0m");
    FlushAll();
    RestoreDescriptors(true);
    CloseLink();
    if (error && !stdioCaller) ReportRunTimeError(*error, false);
    std::fflush(nullptr);
    CancelStuckEndTimer();
    if (s.exitFunction) s.exitFunction(status);
    throw ProgramEnd{status};
}

} // namespace

void EndProgram(int code, std::optional<RunTimeErrorInfo> error) {
    State& s = S();
    if (s.ending) {
        // Ended again from inside the hook: no second hook, this code stands.
        s.exitInfo.Code = code;
        if (error) s.exitInfo.Error = error;
        Finish((code == 10 && !error ? 0 : code) & 0xFF);
    }
    s.ending = true;
    s.exitInfo.Code = code;
    s.exitInfo.Error = error;
    DebugLog("end with code " + std::to_string(code) +
             (s.exitInfo.Detail.empty() ? std::string() : " (" + s.exitInfo.Detail + ")") +
             (error ? ", run-time error at " + error->Path : std::string()));
    bool runTimeError = error.has_value();
    FlushAll();
    if (s.settings.ExitHook) {
        SetLocalColor(0, 7);
        std::function<void()> hook = s.settings.ExitHook;
        try {
            hook();
        } catch (const ProgramEnd&) {
            throw; // a Terminate inside the hook has finished the end with its own code
        } catch (const dos::RunTimeError& failure) {
            // The hook's own log could not be written: its report replaces the end's.
            s.exitInfo.Code = failure.Number();
            s.exitInfo.Error = InfoOf(failure);
            runTimeError = true;
        } catch (...) {
            // Whatever the hook did, the terminals are put back and the status stands.
        }
    }
    int status = s.exitInfo.Code;
    if (!runTimeError && status == 10) status = 0;
    Finish(status & 0xFF);
}

} // namespace kit

void Terminate(int code) {
    kit::EndProgram(code, std::nullopt);
}

void Terminate(const dos::RunTimeError& error) {
    kit::EndProgram(error.Number(), kit::InfoOf(error));
}

int Run(const std::function<int()>& body) {
    try {
        try {
            Terminate(body());
        } catch (const dos::RunTimeError& error) {
            Terminate(error);
        }
    } catch (const ProgramEnd& end) {
        return end.Status;
    }
}

} // namespace doorkit
