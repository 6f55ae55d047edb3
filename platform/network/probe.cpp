// Many probes at once on one thread: non-blocking connects and reads under one poll, each probe
// with its own deadline, and name lookups on threads that report through a pipe. A lookup that
// outlasts its probe is abandoned, never waited for, so a stalled resolver cannot stall a run.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/network.h"
#include "platform/network/telnet_refusal.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// A call moves Waiting, then Queued and Resolving when its host is a name, then Connecting,
// Reading and Done. Steps are skipped: an IP address goes from Waiting straight to the connect,
// and a deadline can lead from Queued, Resolving, Connecting or Reading to Done.
enum class Stage { Waiting, Queued, Resolving, Connecting, Reading, Done };

struct Call {
    Stage stage = Stage::Waiting;
    Clock::time_point deadline;
    // Stays at the far end of time until the first telnet bytes arrive, so that taking the earlier
    // of this and the deadline works for calls that have no banner running.
    Clock::time_point bannerEnd = Clock::time_point::max();
    std::vector<IpAddress> candidates;
    // Index of the next candidate to try; it only grows, so an address that failed is not called
    // again.
    std::size_t next = 0;
    bool onlyRefused = true; // every call tried so far was refused
    bool answered = false;
    // Open only while the call is connecting or reading. -1 otherwise, which is what keeps End and
    // the destructor from closing a descriptor number twice.
    int fd = -1;
    detail::TelnetRefusal telnet;
    ProbeResult result;
};

// What the lookup threads share with the run; a thread that outlives the run keeps it alive.
struct Lookups {
    // Guards `done` and `running`, which both the lookup threads and the run change. The pipe ends
    // are set once, before a thread exists, and need no lock.
    std::mutex lock;
    std::vector<std::pair<std::size_t, Resolution>> done;
    int running = 0;
    // Read end first, write end second. Both are non-blocking: the run can drain the pipe until it
    // is empty, and a thread holding the lock cannot hang on a full one.
    int wake[2] = {-1, -1};

    Lookups() {
        // Without a pipe no lookup thread could wake the run, so StartLookups starts none when the
        // write end is negative; named hosts then end at their deadlines, while IP addresses are
        // still called.
        if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) wake[0] = wake[1] = -1;
    }
    // Runs when the last holder lets go, the run or an abandoned thread, so a late thread still
    // writes to this pipe and not to a descriptor number that was reused.
    ~Lookups() {
        for (int fd : wake) {
            if (fd >= 0) ::close(fd);
        }
    }
};

class Run {
  public:
    // Keeps references to both arguments, so they must outlive the run. An AtOnce of 0 or less
    // becomes 1, since with no slot Admit would start nothing and the loop in Go would not end.
    Run(const std::vector<Probe>& probes, const ProbeSettings& settings)
        : probes_(probes), settings_(settings), calls_(probes.size()),
          lookups_(std::make_shared<Lookups>()) {
        atOnce_ = std::max(1, settings.AtOnce);
        resolve_ = settings.Resolve ? settings.Resolve : Resolver(ResolveWithSystem);
    }
    // A run left by an exception (Ctrl-C from the progress line) still hangs up its calls.
    ~Run() {
        for (const Call& call : calls_) {
            if (call.fd >= 0) ::close(call.fd);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // One turn fills free slots, starts lookups, sleeps until something happens, then settles what
    // came. Results are moved out of the calls at the end, so this can be run once per object.
    std::vector<ProbeResult> Go() {
        while (finished_ < calls_.size()) {
            Admit();
            // Those that end as they start (skipped, refused at once) may have been the last.
            if (finished_ == calls_.size()) break;
            StartLookups();
            Wait();
            TakeLookups();
            // Comes after the sockets and lookups were served, so data that arrived in the same
            // turn as the deadline still counts.
            EndOverdue();
        }
        std::vector<ProbeResult> results;
        results.reserve(calls_.size());
        for (Call& call : calls_) results.push_back(std::move(call.result));
        return results;
    }

  private:
    // Called may end a call at once, which lowers `underWay_` again, so a row of skipped addresses
    // is worked through in one pass of this loop without holding slots.
    void Admit() {
        while (underWay_ < atOnce_ && admitted_ < calls_.size()) {
            const std::size_t index = admitted_++;
            Call& call = calls_[index];
            ++underWay_;
            underWayNow_.push_back(index);
            // The clock starts before the lookup is even queued: with a limit of 10 s, a name that
            // waits 4 s for a thread has 6 s left for lookup, connect and greeting together.
            call.deadline = Clock::now() + settings_.TimeLimit;
            if (auto address = ParseIpAddress(probes_[index].Host)) {
                Called(index, {*address});
            } else {
                call.stage = Stage::Queued;
                queued_.push_back(index);
            }
        }
    }

    // At most one lookup thread per probe under way, counting abandoned ones still running.
    void StartLookups() {
        std::lock_guard guard(lookups_->lock);
        while (!queued_.empty() && lookups_->running < atOnce_ && lookups_->wake[1] >= 0) {
            const std::size_t index = queued_.front();
            queued_.erase(queued_.begin());
            // The call may have reached its deadline while queued; it is dropped here without
            // using up a thread.
            if (calls_[index].stage != Stage::Queued) continue;
            calls_[index].stage = Stage::Resolving;
            ++lookups_->running;
            // The thread gets its own copies of the resolver and host and a share of Lookups, and
            // touches nothing of Run, because it is detached and may finish after Run is gone.
            std::thread([shared = lookups_, resolve = resolve_, host = probes_[index].Host, index] {
                Resolution found = resolve(host);
                std::lock_guard threadGuard(shared->lock);
                // The result is stored before the byte is written, so a wake-up finds it in the
                // list. A failed write on a full pipe loses nothing: the bytes already there wake
                // the poll, and TakeLookups takes the whole list.
                shared->done.emplace_back(index, std::move(found));
                --shared->running;
                const char byte = 1;
                [[maybe_unused]] auto written = ::write(shared->wake[1], &byte, 1);
            }).detach();
        }
    }

    void TakeLookups() {
        std::vector<std::pair<std::size_t, Resolution>> done;
        {
            // The list is swapped out so the lock is held only briefly; connecting and the
            // Finished callback run without it and do not hold up the lookup threads.
            std::lock_guard guard(lookups_->lock);
            done.swap(lookups_->done);
        }
        for (auto& [index, found] : done) {
            if (calls_[index].stage != Stage::Resolving) continue; // its time ran out
            switch (found.Result) {
            case Resolution::Kind::Found: Called(index, std::move(found.Addresses)); break;
            case Resolution::Kind::NoSuchHost: End(index, Outcome::NoSuchHost); break;
            case Resolution::Kind::Failed: End(index, Outcome::NoAnswer); break;
            }
        }
    }

    void Called(std::size_t index, std::vector<IpAddress> addresses) {
        Call& call = calls_[index];
        // With AllowLocal nothing is moved, `kept` is the end, and the erase below removes
        // nothing.
        const auto kept = settings_.AllowLocal
                              ? addresses.end()
                              : std::remove_if(addresses.begin(), addresses.end(), IsLocalAddress);
        const bool anyLocal = kept != addresses.end();
        addresses.erase(kept, addresses.end());
        if (addresses.empty()) {
            End(index, anyLocal ? Outcome::Skipped : Outcome::NoAnswer);
            return;
        }
        call.candidates = std::move(addresses);
        ConnectNext(index);
    }

    // Tries the candidates in order until one connects or is in progress, and is entered again by
    // ConnectDone after a failure. All candidates share the probe's one deadline.
    void ConnectNext(std::size_t index) {
        Call& call = calls_[index];
        while (call.next < call.candidates.size()) {
            const IpAddress& address = call.candidates[call.next++];
            call.result.Address = FormatIpAddress(address);
            sockaddr_storage storage{};
            socklen_t length = 0;
            const auto port = htons(static_cast<std::uint16_t>(probes_[index].Port));
            if (address.V6) {
                auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
                in6->sin6_family = AF_INET6;
                in6->sin6_port = port;
                std::memcpy(&in6->sin6_addr, address.Bytes.data(), 16);
                length = sizeof(sockaddr_in6);
            } else {
                auto* in = reinterpret_cast<sockaddr_in*>(&storage);
                in->sin_family = AF_INET;
                in->sin_port = port;
                std::memcpy(&in->sin_addr, address.Bytes.data(), 4);
                length = sizeof(sockaddr_in);
            }
            const int fd =
                ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                // No call was made, so this cannot count as a refusal by the other side.
                call.onlyRefused = false;
                continue;
            }
            if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) == 0) {
                call.fd = fd;
                Connected(index);
                return;
            }
            // The usual case for a non-blocking connect: the outcome comes later, when poll
            // reports the socket and ConnectDone asks for it.
            if (errno == EINPROGRESS) {
                call.fd = fd;
                call.stage = Stage::Connecting;
                return;
            }
            if (errno != ECONNREFUSED) call.onlyRefused = false;
            ::close(fd);
        }
        // Refused needs every candidate to have refused. One refused and one unreachable give
        // NoAnswer.
        End(index, call.onlyRefused ? Outcome::Refused : Outcome::NoAnswer);
    }

    void Connected(std::size_t index) {
        Call& call = calls_[index];
        if (probes_[index].Wait == Greeting::Connection) {
            End(index, Outcome::Answered);
            return;
        }
        call.stage = Stage::Reading;
    }

    // Poll reports a failed connect as well as a finished one, so the socket's pending error tells
    // which it was.
    void ConnectDone(std::size_t index) {
        Call& call = calls_[index];
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(call.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        if (error == 0) {
            Connected(index);
            return;
        }
        if (error != ECONNREFUSED) call.onlyRefused = false;
        ::close(call.fd);
        // Cleared before the next try, because ConnectNext may reach End without opening another
        // socket, and End closes whatever is still set.
        call.fd = -1;
        ConnectNext(index);
    }

    void Readable(std::size_t index) {
        Call& call = calls_[index];
        char buffer[2048];
        const ssize_t got = ::recv(call.fd, buffer, sizeof buffer, 0);
        // Nothing to read after all; the call stays in Reading and the next poll reports it again.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (got <= 0) { // closed or reset
            End(index, Answered(index) ? Outcome::Answered : Outcome::NoAnswer);
            return;
        }
        const std::string_view bytes(buffer, static_cast<std::size_t>(got));
        std::string& banner = call.result.Banner;
        if (probes_[index].Wait == Greeting::Ssh) {
            // The banner never exceeds kBannerLimit, so the subtraction cannot wrap: with 4000
            // bytes held and 2048 arriving, 96 are kept.
            banner.append(bytes.substr(0, kBannerLimit - banner.size()));
            if (SshLineComplete(banner)) {
                End(index, Outcome::Answered);
            } else if (banner.size() >= kBannerLimit) {
                End(index, Outcome::NoAnswer);
            }
            return;
        }
        std::string data, replies;
        call.telnet.Receive(bytes, data, replies);
        if (!replies.empty()) {
            // Refusals are best effort: the send neither blocks the single thread nor raises
            // SIGPIPE when the other side has hung up.
            [[maybe_unused]] auto sent =
                ::send(call.fd, replies.data(), replies.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        banner.append(std::string_view(data).substr(0, kBannerLimit - banner.size()));
        // Any byte counts, even if it was all negotiation and the banner is still empty. The
        // banner time starts here once and later data does not extend it.
        if (!call.answered) {
            call.answered = true;
            call.bannerEnd = Clock::now() + settings_.BannerTime;
        }
        if (!settings_.BannerComplete || settings_.BannerComplete(banner) ||
            banner.size() >= kBannerLimit) {
            End(index, Outcome::Answered);
        }
    }

    // The line "SSH-..." that the server sends first (other lines may come before it); what
    // stands in the banner afterwards is that line alone.
    static bool SshLineComplete(std::string& banner) {
        std::size_t start = 0;
        for (std::size_t end; (end = banner.find('\n', start)) != std::string::npos;
             start = end + 1) {
            if (banner.compare(start, 4, "SSH-") == 0) {
                std::size_t stop = end > start && banner[end - 1] == '\r' ? end - 1 : end;
                banner = banner.substr(start, stop - start);
                return true;
            }
        }
        return false;
    }

    // Whether what came so far is an answer, for a call that ends before its banner is whole.
    bool Answered(std::size_t index) {
        Call& call = calls_[index];
        if (probes_[index].Wait != Greeting::Ssh) return call.answered;
        const std::size_t last = call.result.Banner.rfind('\n');
        const std::size_t start = last == std::string::npos ? 0 : last + 1;
        if (call.result.Banner.compare(start, 4, "SSH-") != 0) return false;
        call.result.Banner.erase(0, start);
        return true;
    }

    // Sleeps until a socket, a lookup or the nearest deadline needs attention, then serves the
    // sockets. Calls that are queued or resolving have no socket but still count for the deadline.
    void Wait() {
        std::vector<pollfd> fds;
        std::vector<std::size_t> owners;
        fds.push_back({lookups_->wake[0], POLLIN, 0});
        // A placeholder for the pipe, so that `fds` and `owners` share their indexes; the loop
        // over sockets therefore starts at 1. Poll ignores the pipe's entry if its descriptor is
        // -1.
        owners.push_back(0);
        Clock::time_point soonest = Clock::time_point::max();
        std::erase_if(underWayNow_,
                      [&](std::size_t index) { return calls_[index].stage == Stage::Done; });
        for (std::size_t index : underWayNow_) {
            const Call& call = calls_[index];
            soonest = std::min(soonest, std::min(call.deadline, call.bannerEnd));
            if (call.stage == Stage::Connecting || call.stage == Stage::Reading) {
                fds.push_back(
                    {call.fd,
                     static_cast<short>(call.stage == Stage::Connecting ? POLLOUT : POLLIN), 0});
                owners.push_back(index);
            }
        }
        int timeout = -1;
        if (soonest != Clock::time_point::max()) {
            // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and spin until
            // the deadline. A deadline already past is clamped to 0, and one beyond 60 s just
            // takes another turn of the loop.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now());
            timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
        }
        // A timeout and a signal both return here; Go then checks deadlines and comes back.
        if (::poll(fds.data(), fds.size(), timeout) <= 0) return;
        if (fds[0].revents != 0) {
            char drain[64];
            while (::read(lookups_->wake[0], drain, sizeof drain) > 0) {
            }
        }
        for (std::size_t at = 1; at < fds.size(); ++at) {
            if (fds[at].revents == 0) continue;
            const std::size_t index = owners[at];
            if (calls_[index].stage == Stage::Connecting) {
                ConnectDone(index);
            } else if (calls_[index].stage == Stage::Reading) {
                Readable(index);
            }
        }
    }

    void EndOverdue() {
        const auto now = Clock::now();
        // End leaves `underWayNow_` alone, which keeps this iteration valid; the finished entries
        // are dropped in the next Wait.
        for (std::size_t index : underWayNow_) {
            const Call& call = calls_[index];
            if (call.stage == Stage::Done) continue;
            if (now >= call.deadline || now >= call.bannerEnd) {
                End(index, Answered(index) ? Outcome::Answered : Outcome::NoAnswer);
            }
        }
    }

    // Must be reached once per call, as it gives back a slot and counts the call as finished. The
    // result is complete before Finished sees it, and a callback that throws leaves the counters
    // right.
    void End(std::size_t index, Outcome outcome) {
        Call& call = calls_[index];
        if (call.fd >= 0) ::close(call.fd);
        call.fd = -1;
        call.stage = Stage::Done;
        call.result.Result = outcome;
        if (outcome == Outcome::NoSuchHost || outcome == Outcome::Skipped) {
            call.result.Address.clear();
        }
        if (outcome != Outcome::Answered) call.result.Banner.clear();
        --underWay_;
        ++finished_;
        if (settings_.Finished) settings_.Finished(index, call.result);
    }

    const std::vector<Probe>& probes_;
    const ProbeSettings& settings_;
    std::vector<Call> calls_;
    std::shared_ptr<Lookups> lookups_;
    Resolver resolve_;
    std::vector<std::size_t> queued_;
    // The probes admitted and perhaps not done yet (the done are dropped at each wait), so a
    // wait looks at /C= calls, not at every probe of a long listing.
    std::vector<std::size_t> underWayNow_;
    int atOnce_ = 1;
    int underWay_ = 0;
    std::size_t admitted_ = 0;
    std::size_t finished_ = 0;
};

} // namespace

std::vector<ProbeResult> ProbeAll(const std::vector<Probe>& probes, const ProbeSettings& settings) {
    // The temporary Run lives until the results are returned, so its references to the arguments
    // stay valid throughout.
    return Run(probes, settings).Go();
}

} // namespace net
