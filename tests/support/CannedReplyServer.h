#pragma once
// A plain HTTP peer on loopback that reads each request whole and answers it with the same bytes,
// whatever they are (a reply cut short, one longer than a client takes), then closes the connection.
// It counts the requests it read.

#include <sys/socket.h>

#include <atomic>
#include <optional>
#include <string>

#include "tests/support/ProxiedService.h"

namespace testing_support {

// The body of the first request `bytes` hold whole (its headers and a body of its Content-Length),
// taken off them; none while it has not come whole.
inline std::optional<std::string> takeRequest(std::string& bytes) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    const auto length = bytes.find("Content-Length: ");
    const size_t size = length < end ? std::stoul(bytes.substr(length + 16)) : 0;
    if (bytes.size() < end + 4 + size) return std::nullopt;
    std::string body = bytes.substr(end + 4, size);
    bytes.erase(0, end + 4 + size);
    return body;
}

// The body of the next request on `side`, once read whole into `bytes` (what comes after it stays
// there); none when the client let go, or stayed silent, first.
inline std::optional<std::string> readRequest(const LoopbackServer& server, const LoopbackServer::Side& side,
                                              std::string& bytes) {
    char chunk[4096];
    while (true) {
        if (auto body = takeRequest(bytes)) return body;
        if (!server.readable(side)) return std::nullopt;
        const auto got = side.read(chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

class CannedReplyServer {
  public:
    explicit CannedReplyServer(std::string reply)
        : reply_(std::move(reply)), server_([this](LoopbackServer& server, int fd) { serve(server, fd); }) {}
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    // The requests read whole so far.
    int requests() const { return requests_; }

  private:
    void serve(LoopbackServer& server, int fd) {
        const LoopbackServer::Side client{fd, nullptr};
        std::string bytes;
        if (!readRequest(server, client, bytes)) return;
        ++requests_;
        client.write(reply_.data(), reply_.size());
        ::shutdown(fd, SHUT_WR);
        // Until the client has closed its end, so that it reads the close, not a reset.
        char chunk[4096];
        while (server.readable(client) && client.read(chunk, sizeof chunk) > 0) {
        }
    }

    std::string reply_;
    std::atomic<int> requests_ = 0;
    LoopbackServer server_;  // last: its threads use the members above
};

}  // namespace testing_support
