#pragma once
// A TCP relay on a free loopback port in front of a server's port, which makes a race on the network
// happen every time: held, it keeps what the server sends back from the client, so that the client
// writes its next request into a connection the server has already closed; once that request has
// come (and been dropped: the server is gone), the server's last words (an HTTP/2 GOAWAY, TLS's
// closing alert) and its close reach the client after it, as over a network with a round trip.
// Unheld it passes bytes both ways. It counts the connections it took; it stops with its object.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/LockAppTest.h"
#include "tests/support/ProxiedService.h"

namespace testing_support {

class ConnectionRelay {
  public:
    // How a held connection ends once the client's late request has come: the server's close as it
    // came (its end of the stream), or a reset, as a server's machine answers data for a closed socket.
    enum class End { Close, Reset };

    explicit ConnectionRelay(int serverPort) : serverPort_(serverPort) {
        std::tie(listener_, port_) = bindLoopback();
        if (listener_ < 0 || ::listen(listener_, 16) != 0) return;
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK);
        thread_ = std::thread([this] { run(); });
    }
    ~ConnectionRelay() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        (void)!::write(wake_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
        for (auto& pair : pairs_) pair.close();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    ConnectionRelay(const ConnectionRelay&) = delete;
    ConnectionRelay& operator=(const ConnectionRelay&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& scheme = "https") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + "/";
    }
    // From now on what the server sends on the connections open now is held back; a connection the
    // server closes meanwhile ends as `end` says once the client has written into it again.
    void hold(End end) {
        std::lock_guard lock(mutex_);
        end_ = end;
        for (auto& pair : pairs_) pair.held = true;
    }
    // Until the server has closed a held connection; false when it has not by the hang guard.
    bool awaitServerClosed() { return await(serverClosed_); }
    // Until the client's request on such a connection has been dropped and the server's last words
    // and end passed on; false when none came by the hang guard.
    bool awaitLateRequestAnswered() { return await(lateRequests_); }
    // The connections the relay took, in all.
    int connections() {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    // The bytes of late requests dropped, in all.
    size_t dropped() {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

  private:
    struct Pair {
        int client = -1, server = -1;
        bool held = false;
        bool serverEnded = false;
        std::string kept = {};  // from the server, held back
        void close() {
            if (client >= 0) ::close(client);
            if (server >= 0) ::close(server);
            client = server = -1;
        }
    };

    bool await(const int& count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kHangGuard, [&count] { return count > 0; });
    }
    static void sendAll(int fd, std::string_view bytes) {
        LoopbackServer::Side{fd, nullptr}.write(bytes.data(), bytes.size());
    }

    // Reads and drops what the client writes until it pauses or ends.
    void dropUntilQuiet(int fd) {
        char buffer[16384];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 300) > 0) {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            dropped_ += static_cast<size_t>(n);
        }
    }

    void run() {
        char buffer[16384];
        while (true) {
            std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                for (auto& pair : pairs_) {
                    fds.push_back({pair.client, POLLIN, 0});
                    fds.push_back({pair.serverEnded ? -1 : pair.server, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) return;
            std::lock_guard lock(mutex_);
            if (fds[1].revents) {
                if (const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); client >= 0) {
                    ++accepted_;
                    pairs_.push_back(
                        {.client = client, .server = LoopbackServer::connectLoopback(serverPort_)});
                    // Bytes pass on as they came, not held for an ack.
                    const int noDelay = 1;
                    for (const int fd : {pairs_.back().client, pairs_.back().server})
                        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
                }
            }
            auto pair = pairs_.begin();
            for (size_t i = 2; i + 1 < fds.size(); i += 2, ++pair) {
                if (fds[i + 1].revents) {
                    const auto n = ::read(pair->server, buffer, sizeof buffer);
                    if (n > 0 && pair->held) {
                        pair->kept.append(buffer, static_cast<size_t>(n));
                    } else if (n > 0) {
                        sendAll(pair->client, {buffer, static_cast<size_t>(n)});
                    } else if (pair->held) {
                        pair->serverEnded = true;
                        ++serverClosed_;
                    } else {
                        pair->close();
                    }
                }
                if (fds[i].revents && pair->client >= 0) {
                    const auto n = ::read(pair->client, buffer, sizeof buffer);
                    if (n > 0 && pair->serverEnded) {
                        // Written after the server's close: it never reaches the server, which has
                        // already said its last and ended.
                        dropped_ += static_cast<size_t>(n);
                        ++lateRequests_;
                        // The last words come once the client has written all of its request, and the
                        // end once it has read them: a reset while the client still writes or reads
                        // would fail it before it sees them, a race no network makes every time.
                        dropUntilQuiet(pair->client);
                        sendAll(pair->client, pair->kept);
                        dropUntilQuiet(pair->client);
                        if (end_ == End::Reset) {
                            const linger abrupt{1, 0};
                            ::setsockopt(pair->client, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                        }
                        pair->close();
                    } else if (n > 0) {
                        sendAll(pair->server, {buffer, static_cast<size_t>(n)});
                    } else {
                        pair->close();
                    }
                }
            }
            pairs_.remove_if([](const Pair& p) { return p.client < 0; });
            changed_.notify_all();
        }
    }

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Pair> pairs_;
    bool stopping_ = false;
    End end_ = End::Close;
    int accepted_ = 0;
    int serverClosed_ = 0;
    int lateRequests_ = 0;
    size_t dropped_ = 0;
    std::thread thread_;  // last: it uses the members above
};

}  // namespace testing_support
