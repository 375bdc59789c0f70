#pragma once
// How far a request has come over the wire, judged from the bytes read so far. The server's watcher
// reads a connection's bytes as they arrive and hands a request to a worker once this says it has
// come whole, so the judgement follows the HTTP library's own framing: content length, chunks,
// "Expect: 100-continue". A request with neither length nor chunks has no body (HTTP/1.1), though the
// library would read a POST's to the end of the stream: its head is told so first (declareNoBody).

#include <cstddef>
#include <string>

namespace lockservice {

// The most of a request read ahead while it comes in: a worker reads any rest, so that the watcher
// holds little per connection.
inline constexpr std::size_t kMaxReadAhead = 64 * 1024;

// How far the request at the start of the bytes has come: on its way; whole, or as whole as it gets
// (the library refuses what it cannot frame, a body over the limit, a cut one, without reading on);
// read ahead as far as the watcher goes, or waiting for "100 Continue", so that a worker reads the
// rest; or broken off before its head ended.
enum class Arrival { Partial, Whole, HandOver, Broken };

// `ended`: the client sends no more. Never Partial then, and never Partial again once it was not,
// however many bytes follow.
Arrival requestArrival(const std::string& bytes, bool ended);

// Adds "Content-Length: 0" to the head of the request at the start of the bytes when its head has
// come and gives neither a length nor a transfer encoding, so that the library reads no body; the
// bytes after the head (a pipelined request) stay as they are.
void declareNoBody(std::string& bytes);

}  // namespace lockservice
