#pragma once
// The emulator's HTTP server: cpp-httplib's request handling on connections kept by rules of our
// own, so that clients that stall cannot starve the rest, and a crowd is queued rather than turned
// away. One thread accepts connections and watches them while they are idle or while a request comes
// in, reading what arrives; a request read whole (or one whose framing only the request handling can
// judge) is queued for a fixed pool of workers, which serve it and hand the connection back. So an
// idle or stalled connection holds no worker, nor does one held without a reply: a request's headers
// and body must arrive within a bound, an idle connection is let go after another, and past a bound
// on connections held the one waiting longest gives way to a newcomer; when every one held is being
// served, newcomers wait to be accepted.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "Peers/LockService/LockService.h"

namespace lockservice {

class HttpServer : public httplib::Server {
  public:
    explicit HttpServer(ConnectionLimits limits);
    ~HttpServer() override;

    // Binds to 127.0.0.1 (port 0: a free one); the port, or -1 with `failure` set. A port another
    // server holds is never shared.
    int bindLoopback(int port, std::error_code& failure);
    // A socket that holds the loopback port without listening, for `bindLoopback` to take again;
    // -1 when it cannot be bound.
    static int holdLoopback(int port);
    // Serves on the bound port from threads of its own until `shutdown`.
    void start();
    // Stops accepting, lets every connection go and ends the threads.
    void shutdown();

    // For a handler, about the connection of the request it serves: false once the server is
    // stopping (the request must not run, as nobody would hear its outcome).
    static bool serving();
    // The body could not be read whole, so the stream's framing is lost: close after the reply.
    static void closeAfterReply();
    // The request is never answered: nothing of its reply is written, and the watcher holds the
    // connection, reading nothing more, until the client closes it or the server stops.
    static void holdWithoutReply();

  private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    // The watcher's: waits for the connections it holds, reads what comes and accepts newcomers.
    void watch();
    // Closes or watches again the connections the workers are done with.
    void takeBack();
    // Each false when the connection is no longer watched (closed, or queued for a worker).
    bool readFrom(Connection& connection);
    bool judge(Connection& connection);
    // False when accepting failed for want of resources.
    bool acceptNewcomers();
    Clock::time_point deadlineOf(const Connection& connection) const;
    void close(Connection& connection);
    void wake();

    // A worker's: serves the queued requests, one at a time.
    void work();
    // Whether to keep the connection after serving its request.
    bool serve(Connection& connection);

    static thread_local Connection* current_;  // the connection this worker serves

    ConnectionLimits limits_;
    int wakeFd_ = -1;
    std::thread watcher_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stopping_ = false;
    // The watcher's alone: every connection held, oldest first.
    std::list<std::unique_ptr<Connection>> connections_;
    // Shared under the lock: requests read whole, waiting for a worker, oldest first; connections
    // the workers are done with, and whether to close them.
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Connection*> queue_;
    std::vector<std::pair<Connection*, bool>> returned_;
};

}  // namespace lockservice
