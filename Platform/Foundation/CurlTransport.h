#pragma once
// The libcurl transport: one multi handle driven by the main run loop (sockets through
// RunLoop::watch). Each transfer counts as outstanding work of the loop, so a virtual clock does
// not jump while a reply is on its way. A request reaches the service at most once: it goes out again,
// on a fresh connection, only when a kept one failed before any of it was written.

#include <map>
#include <memory>

#include "Platform/Foundation/URLSession.h"

namespace platform {

class RunLoop;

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
