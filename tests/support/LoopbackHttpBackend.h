#pragma once
// A plain HTTP service of the test's own on a free 127.0.0.1 port, served from a thread of its own:
// the test adds its handlers, then starts it; a fixture stops it in its TearDown, while the shared
// session is still the test's (or it stops with the object).

#include <httplib.h>

#include <string>
#include <thread>

#include "Platform/Foundation/URLSession.h"
#include "tests/support/LockAppTest.h"

namespace testing_support {

// A client of a service on the loopback port that waits for an answer until the hang guard (httplib's
// own bounds, of seconds, a busy machine can outrun).
inline httplib::Client patientClient(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(kHangGuard);
    client.set_read_timeout(kHangGuard);
    client.set_write_timeout(kHangGuard);
    return client;
}

class LoopbackHttpBackend {
  public:
    LoopbackHttpBackend() = default;
    ~LoopbackHttpBackend() { stop(); }
    LoopbackHttpBackend(const LoopbackHttpBackend&) = delete;
    LoopbackHttpBackend& operator=(const LoopbackHttpBackend&) = delete;

    // Where the handlers go, before start().
    httplib::Server& server() { return server_; }
    // Listens and serves; returns once the server runs.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    // Closes curl's kept-alive connections first, so that the server need not wait for them.
    void stop() {
        if (!thread_.joinable()) return;
        platform::URLSession::shared().setTransport(nullptr);
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace testing_support
