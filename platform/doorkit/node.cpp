// One door per node. A host gives a node to the next caller when it thinks the node free; when
// it missed a hang-up, the door it started for the caller before still runs there, and its end
// would remove the new door's files. The door holds a lock on the node's claim file while it
// runs; a new door on the node asks the holder to end (SIGUSR1: carrier lost, the reason in its
// log) and waits until it has.
#include <chrono>
#include <csignal>
#include <string>

#include <unistd.h>

#include "platform/doorkit/kit_state.h"

namespace doorkit {

namespace {

// The older door ends at its next key wait or write, and a door stuck where the watch never
// runs (a listing lock wait, an outside program) ends itself 15 s after the request.
constexpr std::chrono::seconds kOlderDoorWait{20};

} // namespace

void ClaimNode(std::string_view claimPath) {
    using namespace kit;
    State& s = S();
    std::optional<dos::FileLock> claim = dos::FileLock::Acquire(claimPath, {});
    if (!claim) {
        std::optional<long> holder = dos::FileLock::Holder(claimPath);
        bool ours = holder && *holder != static_cast<long>(::getpid());
        DebugLog("node " + s.settings.NodeNumber + " is held by " +
                 (ours ? "process " + std::to_string(*holder) : std::string("another process")) +
                 ": asking it to end");
        if (ours) ::kill(static_cast<pid_t>(*holder), SIGUSR1);
        claim = dos::FileLock::Acquire(claimPath, kOlderDoorWait);
        if (!claim && ours) {
            DebugLog("process " + std::to_string(*holder) + " did not end: killing it");
            ::kill(static_cast<pid_t>(*holder), SIGKILL);
            claim = dos::FileLock::Acquire(claimPath, std::chrono::seconds(5));
        }
    }
    if (!claim) {
        // The caller is on line now: he is served, without the claim.
        DebugLog("node " + s.settings.NodeNumber + " not claimed: going on");
        return;
    }
    s.nodeClaim = std::move(claim);
}

} // namespace doorkit
