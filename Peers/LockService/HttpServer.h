#pragma once
// The emulator's HTTP server: cpp-httplib's request handling on connections kept by rules of our
// own, so that clients that stall cannot starve the rest. The library alone gives every connection a
// worker for as long as the client trickles bytes; here a fixed pool serves, a request's headers and
// body must arrive within a bound, an idle connection is let go, and one client address keeps a
// bounded number of connections, its longest-waiting one giving way to a newcomer.

#include <httplib.h>

#include <list>
#include <mutex>

#include "Peers/LockService/LockService.h"

namespace lockservice {

class HttpServer : public httplib::Server {
  public:
    explicit HttpServer(ConnectionLimits limits);

    // Binds to 127.0.0.1 (port 0: a free one); the port, or -1.
    int bindLoopback(int port);

    // Stops accepting and lets every connection go; the listening thread then ends on its own.
    void shutdown();

    // For a handler, about the connection of the request it serves. The request is read whole: the
    // connection is no longer one to let go for a newcomer. False when it was let go already (or the
    // server is stopping): the request must not run, as nobody would hear its outcome.
    static bool serving();
    // The body could not be read whole, so the stream's framing is lost: close after the reply.
    static void closeAfterReply();

  private:
    struct Connection;

    bool process_and_close_socket(socket_t sock) override;
    bool admit(Connection& connection);
    void release(Connection& connection);
    bool setWaiting(Connection& connection, bool waiting);

    static thread_local Connection* current_;  // the connection this worker serves

    ConnectionLimits limits_;
    std::mutex mutex_;
    std::list<Connection*> connections_;  // oldest first
    bool stopping_ = false;
};

}  // namespace lockservice
