#pragma once
// The loopback HTTP transport with a record of the requests sent: requests to some paths fail as if
// the network had gone, and requests to others get a canned reply body instead of the service's.

#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/CurlTransport.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/URLSession.h"

namespace testing_support {

class ScriptedTransport : public platform::URLTransport {
  public:
    std::vector<std::string> failing;           // path endings
    std::map<std::string, std::string> canned;  // path ending → reply body
    std::vector<platform::URLRequest> sent;     // every request, in order
    std::vector<platform::URLRequest> failed;

    TransferId begin(const platform::URLRequest& request, platform::URLCompletion done) override {
        sent.push_back(request);
        for (const auto& path : failing) {
            if (!request.url.ends_with(path)) continue;
            failed.push_back(request);
            return answerLater(std::move(done), {0, {}, platform::makeError(-1009, "offline")});
        }
        for (const auto& [path, body] : canned) {
            if (request.url.ends_with(path)) return answerLater(std::move(done), {200, body, nullptr});
        }
        return inner_.begin(request, std::move(done));
    }
    void abort(TransferId id) override {
        if (id != kScripted) inner_.abort(id);
    }
    // The requests sent to a path.
    std::size_t sentTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& request : sent) n += request.url.ends_with(path) ? 1 : 0;
        return n;
    }

  private:
    static constexpr TransferId kScripted = ~TransferId{0};
    static TransferId answerLater(platform::URLCompletion done, platform::URLResponse response) {
        platform::dispatch::async_main(
            [done = std::move(done), response = std::move(response)] { done(response); });
        return kScripted;
    }
    platform::CurlTransport inner_;
};

}  // namespace testing_support
