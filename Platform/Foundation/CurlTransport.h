#pragma once
// The libcurl transport: one multi handle driven by the main run loop (sockets through
// RunLoop::watch). Each transfer counts as outstanding work of the loop, so a virtual clock does
// not jump while a reply is on its way. A request reaches the service at most once: a kept connection
// the service is closing before the write is left for a new one (once), an HTTP/2 stream the service
// never took (refused, past its GOAWAY's last stream id) goes out again, and a request written into a
// connection that then ended without a reply, or with its headers cut, fails (the .cpp tells how these
// are told apart). Requests started together over https share an HTTP/2 connection or resume the TLS
// session; plain http (loopback only) is HTTP/1.1, a connection each; a connection idle 3 seconds is
// not used again. A reply is read up to its request's bound (8 MB by default). A moved path (307, 308)
// is followed within the same scheme, host and port, three hops at most. Proxies are libcurl's
// (https_proxy and its like), except for a loopback service, which is always reached directly. Every
// failure carries its cause (url_error::failureReasonOf).

#include <map>
#include <memory>

#include "Platform/Foundation/URLSession.h"

namespace platform {

class RunLoop;

// The setting naming a PEM file of the certificate authorities HTTPS peers are checked against
// (libcurl's CA bundle), for a service whose certificate an authority of its own signed.
inline constexpr const char* kCAFileSetting = "caFile";

class CurlTransport : public URLTransport {
  public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    TransferId begin(const URLRequest& request, URLCompletion done) override;
    void abort(TransferId id) override;
    size_t runningCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
