#pragma once
// The libcurl transport: one multi handle driven by the main run loop (sockets through
// RunLoop::watch). Each transfer counts as outstanding work of the loop, so a virtual clock does
// not jump while a reply is on its way. A request that a kept connection failed before any reply
// came goes out once more on a fresh connection.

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
