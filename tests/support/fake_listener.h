// Listeners on 127.0.0.1 that play the other side of a probe: a BBS that greets, a telnet server
// that negotiates first, an ssh server, one that takes the call and keeps silent. Each keeps what
// its callers sent and how many were connected at once; all of it ends with the object.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class FakeListener {
  public:
    enum class Kind { Banner, TelnetFirst, Ssh, Silent, Hangup };

    explicit FakeListener(Kind kind) : kind_(kind) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 64);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        loop_ = std::thread([this] { Loop(); });
    }
    ~FakeListener() {
        stop_ = true;
        loop_.join();
        ::close(fd_);
    }
    FakeListener(const FakeListener&) = delete;
    FakeListener& operator=(const FakeListener&) = delete;

    int Port() const { return port_; }
    int Calls() const { return calls_count_; }
    int MostAtOnce() const { return most_; }
    // Everything every caller sent, one after the other.
    std::string Received() {
        std::lock_guard guard(lock_);
        return received_;
    }

    // A port on 127.0.0.1 with nobody listening: a call there is refused.
    static int ClosedPort() {
        FakeListener none(Kind::Silent);
        return none.Port();
    }

  private:
    struct Call {
        int fd;
        std::string got;
        bool greeted = false;
    };

    // One thread and one poll for the listener and every call, the calls' bytes and hang-ups
    // taken before new calls: a caller's hang-up reaches us before its next call does, so the
    // count of calls at once is exact.
    void Loop() {
        std::vector<Call> calls;
        while (!stop_) {
            std::vector<pollfd> fds;
            for (const Call& call : calls) fds.push_back({call.fd, POLLIN, 0});
            fds.push_back({fd_, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            for (std::size_t i = 0; i < calls.size(); ++i) {
                if (fds[i].revents == 0) continue;
                char buffer[256];
                ssize_t n = ::recv(calls[i].fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    Heard(calls[i], std::string_view(buffer, static_cast<std::size_t>(n)));
                } else {
                    ::close(calls[i].fd);
                    calls[i].fd = -1;
                    --open_;
                }
            }
            std::erase_if(calls, [](const Call& call) { return call.fd < 0; });
            if (fds.back().revents != 0) {
                int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    ++calls_count_;
                    most_ = std::max(most_.load(), ++open_);
                    Greet(fd);
                    calls.push_back({fd, {}});
                }
            }
        }
        for (const Call& call : calls) ::close(call.fd);
    }

    void Send(int call, std::string_view bytes) {
        ::send(call, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void Greet(int call) {
        switch (kind_) {
        case Kind::Banner: Send(call, "\x1b[0;1mWelcome to the Fake BBS\r\nlogin: "); break;
        case Kind::Ssh: Send(call, "a notice first\r\nSSH-2.0-FakeSSH_1.0\r\n"); break;
        case Kind::TelnetFirst:
            Send(call, "\xff\xfd\x18\xff\xfb\x01");
            break; // DO TTYPE, WILL ECHO
        case Kind::Hangup: ::shutdown(call, SHUT_RDWR); break;
        case Kind::Silent: break;
        }
    }

    void Heard(Call& call, std::string_view bytes) {
        call.got += bytes;
        {
            std::lock_guard guard(lock_);
            received_ += bytes;
        }
        // The banner comes only once both options were answered.
        if (kind_ == Kind::TelnetFirst && !call.greeted && call.got.size() >= 6) {
            call.greeted = true;
            Send(call.fd, "\x1b[2J\r\n   \r\nTelnet Fake BBS\r\n");
        }
    }

    Kind kind_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> calls_count_{0};
    std::atomic<int> open_{0};
    std::atomic<int> most_{0};
    std::thread loop_;
    std::mutex lock_;
    std::string received_;
};
