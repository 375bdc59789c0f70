#include "Peers/LockService/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace lockservice {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for `events` or `until` passes.
bool waitFor(int sock, short events, Clock::time_point until) {
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{sock, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

void addressOf(int sock, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(sock, raw, &length) : ::getsockname(sock, raw, &length)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// A connection's socket as the library reads it, with the read deadline of the request under way
// instead of a time-out per read, so that a client trickling bytes cannot hold a worker for long.
class DeadlineStream final : public httplib::Stream {
  public:
    DeadlineStream(int sock, std::chrono::milliseconds writeTime) : sock_(sock), writeTime_(writeTime) {}

    void setReadDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    // A read ran out of time, met the end or an error: the connection is done.
    bool failed() const { return failed_; }
    // Whether a request's first byte is there by `until`.
    bool waitForRequest(Clock::time_point until) const {
        return begin_ < end_ || waitFor(sock_, POLLIN, until);
    }

    bool is_readable() const override { return begin_ < end_ || waitFor(sock_, POLLIN, deadline_); }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, Clock::now() + writeTime_); }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            if (!waitFor(sock_, POLLIN, deadline_)) return fail(-1);
            const auto n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            if (n <= 0) return fail(n);
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const auto count = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return fail(-1);
        const auto n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        return n < 0 ? fail(n) : n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(sock_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(sock_, false, ip, port);
    }
    socket_t socket() const override { return sock_; }

  private:
    ssize_t fail(ssize_t result) {
        failed_ = true;
        return result;
    }

    int sock_;
    std::chrono::milliseconds writeTime_;
    Clock::time_point deadline_ = Clock::now();
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0, end_ = 0;
    bool failed_ = false;
};

}  // namespace

struct HttpServer::Connection {
    HttpServer* server = nullptr;
    int sock = -1;
    std::string client;
    Clock::time_point since = Clock::now();
    bool waiting = true;  // between requests or reading one: may give way to a newcomer
    bool letGo = false;
    bool closeAfterReply = false;
};

thread_local HttpServer::Connection* HttpServer::current_ = nullptr;

HttpServer::HttpServer(ConnectionLimits limits) : limits_(limits) {
    new_task_queue = [workers = limits_.workers] { return new httplib::ThreadPool(workers); };
    // Only for the "Keep-Alive" header of the replies: the connections keep to `limits_`.
    set_keep_alive_max_count(limits_.requestsPerConnection);
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idleTime).count());
}

int HttpServer::bindLoopback(int port) {
    const int bound =
        port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
    // The library listens with a backlog of 5: a burst of connections beyond it waits a second for
    // the SYN to be sent again.
    if (bound >= 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

void HttpServer::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto* connection : connections_) ::shutdown(connection->sock, SHUT_RDWR);
    }
    stop();
}

bool HttpServer::serving() {
    return !current_ || current_->server->setWaiting(*current_, false);
}

void HttpServer::closeAfterReply() {
    if (current_) current_->closeAfterReply = true;
}

bool HttpServer::admit(Connection& connection) {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    std::size_t held = 0;
    auto longestWaiting = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if ((*it)->client != connection.client) continue;
        ++held;
        if ((*it)->waiting &&
            (longestWaiting == connections_.end() || (*it)->since < (*longestWaiting)->since))
            longestWaiting = it;
    }
    if (held >= limits_.perClient) {
        if (longestWaiting == connections_.end()) return false;
        // Its worker sees the end of the stream and lets the connection go.
        ::shutdown((*longestWaiting)->sock, SHUT_RDWR);
        (*longestWaiting)->letGo = true;
        connections_.erase(longestWaiting);
    }
    connections_.push_back(&connection);
    return true;
}

void HttpServer::release(Connection& connection) {
    std::lock_guard lock(mutex_);
    connections_.remove(&connection);
}

bool HttpServer::setWaiting(Connection& connection, bool waiting) {
    std::lock_guard lock(mutex_);
    if (connection.letGo || stopping_) return false;
    connection.waiting = waiting;
    connection.since = Clock::now();
    return true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    Connection connection;
    connection.server = this;
    connection.sock = sock;
    int port = 0;
    addressOf(sock, true, connection.client, port);
    if (admit(connection)) {
        DeadlineStream stream(sock, limits_.writeTime);
        current_ = &connection;
        for (std::size_t served = 0; served < limits_.requestsPerConnection; ++served) {
            if (!stream.waitForRequest(Clock::now() + limits_.idleTime)) break;
            stream.setReadDeadline(Clock::now() + limits_.requestReadTime);
            bool closed = false;
            const bool last = served + 1 == limits_.requestsPerConnection;
            if (!process_request(stream, last, closed, {}) || closed || stream.failed() ||
                connection.closeAfterReply || !setWaiting(connection, true)) {
                break;
            }
        }
        current_ = nullptr;
        // Out of the list before the socket closes, so a newcomer never shuts a reused descriptor.
        release(connection);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

}  // namespace lockservice
