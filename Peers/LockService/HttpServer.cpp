#include "Peers/LockService/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Peers/LockService/RequestArrival.h"

namespace lockservice {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
// After running out of descriptors, accepting waits this long before trying again.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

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

// A connection's socket as the library reads it: first the bytes the watcher read ahead, then, only
// when the request was handed over before it arrived whole, the socket itself until one deadline for
// the rest of the request (not a time-out per read, so that trickling bytes cannot hold a worker).
class DeadlineStream final : public httplib::Stream {
  public:
    // While `silenced` holds, what is written goes nowhere. `written` is when the latest write began;
    // `replied` is set then.
    DeadlineStream(int sock, std::chrono::milliseconds writeTime, std::string readAhead, bool readsSocket,
                   Clock::time_point readDeadline, const bool& silenced, Clock::time_point& written,
                   std::atomic<bool>& replied)
        : sock_(sock),
          writeTime_(writeTime),
          buffer_(std::move(readAhead)),
          readsSocket_(readsSocket),
          deadline_(readDeadline),
          silenced_(silenced),
          written_(written),
          replied_(replied) {}

    // A read ran out of time or bytes, met the end or an error: the connection is done.
    bool failed() const { return failed_; }
    // The client sent its last byte.
    bool ended() const { return ended_; }
    // Bytes read and not taken: the start of a pipelined request.
    std::string leftover() const { return buffer_.substr(begin_); }

    bool is_readable() const override {
        return begin_ < buffer_.size() || (readsSocket_ && waitFor(sock_, POLLIN, deadline_));
    }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, Clock::now() + writeTime_); }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == buffer_.size()) {
            if (!readsSocket_) return fail(0);
            if (!waitFor(sock_, POLLIN, deadline_)) return fail(-1);
            buffer_.resize(kReadChunk);
            begin_ = 0;
            const auto n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
            buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            if (n == 0) ended_ = true;
            if (n <= 0) return fail(n);
        }
        const auto count = std::min(size, buffer_.size() - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, count);
        begin_ += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (silenced_) return static_cast<ssize_t>(size);
        written_ = Clock::now();
        replied_ = true;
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
    std::string buffer_;
    std::size_t begin_ = 0;
    bool readsSocket_;
    Clock::time_point deadline_;
    const bool& silenced_;
    Clock::time_point& written_;
    std::atomic<bool>& replied_;
    bool failed_ = false;
    bool ended_ = false;
};

}  // namespace

struct HttpServer::Connection {
    enum class State { Watched, Queued };  // Queued: for a worker, or with one
    HttpServer* server = nullptr;
    int sock = -1;
    std::list<std::unique_ptr<Connection>>::iterator position;
    State state = State::Watched;
    std::string readAhead;  // read and not yet served
    bool ended = false;     // the client sends no more
    bool handedOver = false;  // queued before its request arrived whole: the worker reads the rest
    // Since when the client may send its next request (its reply went out), or the watcher has waited
    // for the rest of the request since its first byte came, or its request is held.
    Clock::time_point since = Clock::now();
    std::size_t served = 0;
    bool closeAfterReply = false;
    bool held = false;  // its request is left unanswered: watched only for the client's end
    // Its worker has begun sending the reply: to the client it waits for its next request already.
    std::atomic<bool> replied = false;
};

thread_local HttpServer::Connection* HttpServer::current_ = nullptr;

HttpServer::HttpServer(ConnectionLimits limits) : limits_(limits) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Only for the "Keep-Alive" header of the replies: the connections keep to `limits_`.
    set_keep_alive_max_count(limits_.requestsPerConnection);
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idleTime).count());
}

HttpServer::~HttpServer() {
    shutdown();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

namespace {
// A socket bound to 127.0.0.1:`port`, listening or not; -1 with `failure` set. Not through the
// library, whose sockets share their port (SO_REUSEPORT): a second server on it would start and take
// every other connection. SO_REUSEADDR only lets a restart bind past the connections it closed, or
// past the socket that held the port while it was stopped (which never listens).
int loopbackSocket(int& port, bool listening, std::error_code& failure) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The backlog is where newcomers wait while every connection held is being served.
    if (sock < 0 || ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(sock, SOMAXCONN) != 0) ||
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        failure.assign(errno, std::generic_category());
        if (sock >= 0) ::close(sock);
        return -1;
    }
    port = ntohs(address.sin_port);
    return sock;
}
}  // namespace

int HttpServer::bindLoopback(int port, std::error_code& failure) {
    const int sock = loopbackSocket(port, true, failure);
    if (sock < 0) return -1;
    svr_sock_ = sock;
    return port;
}

int HttpServer::holdLoopback(int port) {
    std::error_code ignored;
    return loopbackSocket(port, false, ignored);
}

void HttpServer::start() {
    for (std::size_t i = 0; i < std::max<std::size_t>(limits_.workers, 1); ++i)
        workers_.emplace_back([this] { work(); });
    watcher_ = std::thread([this] { watch(); });
}

void HttpServer::shutdown() {
    if (stopping_.exchange(true)) return;
    wake();
    // The watcher shuts every connection down as it ends, so a worker blocked on one returns.
    if (watcher_.joinable()) watcher_.join();
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    ready_.notify_all();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    for (auto& connection : connections_) ::close(connection->sock);
    connections_.clear();
    returned_.clear();
    const auto sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET) ::close(sock);
}

bool HttpServer::serving() {
    return !current_ || !current_->server->stopping_;
}

void HttpServer::closeAfterReply() {
    if (current_) current_->closeAfterReply = true;
}

void HttpServer::holdWithoutReply() {
    if (current_) current_->held = true;
}

void HttpServer::wake() {
    const std::uint64_t one = 1;
    // A full counter has a wake pending already.
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) return;
}

void HttpServer::watch() {
    std::vector<pollfd> fds;
    std::vector<Connection*> watched;
    auto acceptFrom = Clock::time_point::min();
    while (!stopping_) {
        takeBack();
        const auto now = Clock::now();
        fds.clear();
        watched.clear();
        auto next = Clock::time_point::max();
        fds.push_back({wakeFd_, POLLIN, 0});
        fds.push_back({-1, POLLIN, 0});
        for (auto& connection : connections_) {
            if (connection->state != Connection::State::Watched) continue;
            fds.push_back({connection->sock, POLLIN, 0});
            watched.push_back(connection.get());
            next = std::min(next, deadlineOf(*connection));
        }
        // Newcomers wait in the backlog while every connection held is being served. At the limit they
        // also wait for the workers to give back the connections they have answered: one of those may
        // have waited longest, and it is the one to give way.
        const bool full = connections_.size() >= limits_.connections;
        const auto answered = [](const auto& c) { return c->state == Connection::State::Queued && c->replied; };
        if (now >= acceptFrom &&
            (!full || (!watched.empty() && std::none_of(connections_.begin(), connections_.end(), answered))))
            fds[1].fd = svr_sock_;
        else if (now < acceptFrom)
            next = std::min(next, acceptFrom);
        const auto wait = next == Clock::time_point::max()
                              ? -1
                              : std::clamp<long long>(
                                    std::chrono::ceil<std::chrono::milliseconds>(next - now).count(), 0, 60'000);
        if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR) break;
        std::uint64_t wakes = 0;
        if (fds[0].revents && ::read(wakeFd_, &wakes, sizeof wakes) < 0) wakes = 0;
        const auto polled = Clock::now();
        for (std::size_t i = 0; i < watched.size(); ++i) {
            auto& connection = *watched[i];
            if (fds[i + 2].revents && !readFrom(connection)) continue;
            if (polled >= deadlineOf(connection)) close(connection);
        }
        if (fds[1].revents & POLLIN && !acceptNewcomers()) acceptFrom = Clock::now() + kAcceptPause;
    }
    for (auto& connection : connections_) ::shutdown(connection->sock, SHUT_RDWR);
}

Clock::time_point HttpServer::deadlineOf(const Connection& connection) const {
    if (connection.held) return connection.since + limits_.holdTime;
    return connection.since + (connection.readAhead.empty() ? limits_.idleTime : limits_.requestReadTime);
}

bool HttpServer::readFrom(Connection& connection) {
    char bytes[kReadChunk];
    const auto n = ::recv(connection.sock, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n < 0 || (n == 0 && connection.held)) {
        close(connection);
        return false;
    }
    // A client that sends on while its request hangs is not heard.
    if (connection.held) return true;
    if (n == 0) {
        connection.ended = true;
    } else {
        if (connection.readAhead.empty()) connection.since = Clock::now();
        connection.readAhead.append(bytes, static_cast<std::size_t>(n));
    }
    return judge(connection);
}

bool HttpServer::judge(Connection& connection) {
    if (connection.readAhead.empty()) {
        if (!connection.ended) return true;
        close(connection);
        return false;
    }
    const auto come = requestArrival(connection.readAhead, connection.ended);
    if (come == Arrival::Partial) return true;
    if (come == Arrival::Broken) {
        close(connection);
        return false;
    }
    connection.handedOver = come == Arrival::HandOver;
    connection.state = Connection::State::Queued;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&connection);
    }
    ready_.notify_one();
    return false;
}

bool HttpServer::acceptNewcomers() {
    // At the bound, one newcomer is known to wait: the connection waiting longest gives way to it.
    const bool full = connections_.size() >= limits_.connections;
    if (full) {
        Connection* longest = nullptr;
        for (auto& connection : connections_) {
            if (connection->state == Connection::State::Watched && (!longest || connection->since < longest->since))
                longest = connection.get();
        }
        if (!longest) return true;
        close(*longest);
    }
    do {
        const int sock = ::accept4(svr_sock_, nullptr, nullptr, SOCK_CLOEXEC);
        if (sock < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED;
        // Headers and body go out in separate writes: without this, Nagle and delayed ACKs hold every
        // reply on a kept-alive connection for ~40 ms.
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_unique<Connection>();
        connection->server = this;
        connection->sock = sock;
        connections_.push_back(std::move(connection));
        connections_.back()->position = std::prev(connections_.end());
    } while (!full && connections_.size() < limits_.connections);
    return true;
}

void HttpServer::close(Connection& connection) {
    ::shutdown(connection.sock, SHUT_RDWR);
    ::close(connection.sock);
    connections_.erase(connection.position);
}

void HttpServer::takeBack() {
    std::vector<std::pair<Connection*, bool>> back;
    {
        std::lock_guard lock(mutex_);
        back.swap(returned_);
    }
    for (auto [connection, keep] : back) {
        if (!keep) {
            close(*connection);
            continue;
        }
        connection->state = Connection::State::Watched;
        connection->replied = false;
        // Held, it is watched for the client's end alone (a client that has ended its side already is
        // let go at once). Otherwise its wait began as its reply went out, which may be well before a
        // busy watcher takes it back: the connections answered first have waited longest.
        if (connection->held) {
            connection->since = Clock::now();
            connection->readAhead.clear();
        } else {
            judge(*connection);
        }
    }
}

void HttpServer::work() {
    while (true) {
        Connection* connection = nullptr;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            connection = queue_.front();
            queue_.pop_front();
        }
        const bool keep = serve(*connection);
        {
            std::lock_guard lock(mutex_);
            returned_.emplace_back(connection, keep);
        }
        wake();
    }
}

bool HttpServer::serve(Connection& connection) {
    declareNoBody(connection.readAhead);
    DeadlineStream stream(connection.sock, limits_.writeTime, std::move(connection.readAhead), connection.handedOver,
                          Clock::now() + limits_.requestReadTime, connection.held, connection.since,
                          connection.replied);
    connection.readAhead.clear();
    current_ = &connection;
    bool closed = false;
    const bool last = ++connection.served >= limits_.requestsPerConnection;
    const bool handled = process_request(stream, last, closed, {});
    current_ = nullptr;
    connection.readAhead = stream.leftover();
    connection.ended = connection.ended || stream.ended();
    if (connection.held) return !stopping_;
    return handled && !closed && !stream.failed() && !connection.closeAfterReply && !last && !stopping_;
}

}  // namespace lockservice
