#pragma once
// The lock service emulator behind the in-process transport, for screen tests: every request goes to
// LockService::call without sockets. A path may be answered by a canned reply, or held until the
// test lets it go (to order replies, or to look at a screen while its request is out).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "tests/support/ServiceTestSupport.h"

namespace testing_support {

class InProcessService {
  protected:
    static constexpr const char* kBase = "http://127.0.0.1:1/";

    // Points the application at the service through a new in-process transport.
    void installService() {
        platform::Settings::shared().set(kServiceBaseURLSetting, kBase);
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                const auto path = request.url.substr(std::string(kBase).size());
                paths.push_back(path);
                lastForms[path] = decodeForm(request.body);
                if (held.count(path)) return held[path].push_back(reply);
                if (auto it = canned.find(path); it != canned.end())
                    return reply.respond(200, it->second.dump());
                reply.respond(200, service.call(path, lastForms[path]).dump());
            });
    }
    void uninstallService() { platform::URLSession::shared().setTransport(nullptr); }

    void hold(const std::string& path) { held[path]; }
    // Lets the held requests of the path go: the service's answer, or the given reply (a null reply
    // fails the transfer).
    void release(const std::string& path, std::optional<lockservice::Json> reply = std::nullopt) {
        auto waiting = std::move(held[path]);
        held.erase(path);
        for (auto& r : waiting) {
            if (reply && reply->is_null())
                r.fail(platform::makeError(-1, "NSURLErrorDomain", "offline"));
            else
                r.respond(200, (reply ? *reply : service.call(path, lastForms[path])).dump());
        }
    }

    lockservice::LockService service;
    std::shared_ptr<platform::InProcessTransport> transport;
    std::map<std::string, lockservice::Json> canned;
    std::map<std::string, std::vector<platform::InProcessTransport::Responder>> held;
    // The fields of each path's latest request.
    std::map<std::string, lockservice::Form> lastForms;
    std::vector<std::string> paths;
};

}  // namespace testing_support
