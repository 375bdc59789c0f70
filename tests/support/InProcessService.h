#pragma once
// The lock service emulator behind the in-process transport, for screen tests: every request goes to
// the emulator without sockets (a GET to its GET routes). A path may be answered by a canned reply, or held
// until the test lets it go (to order replies, or to look at a screen while its request is out).

#include <algorithm>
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

    // A request held until the test lets it go.
    struct HeldRequest {
        platform::URLRequest request;
        platform::InProcessTransport::Responder reply;
    };

    // Points the application at the service through a new in-process transport.
    void installService() {
        platform::Settings::shared().set(kServiceBaseURLSetting, kBase);
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                auto path = request.url.substr(std::string(kBase).size());
                const auto mark = path.find('?');
                const bool get = request.method == "GET";
                auto& form = lastForms[path.substr(0, mark)];
                form =
                    decodeForm(get ? (mark == std::string::npos ? "" : path.substr(mark + 1)) : request.body);
                for (const auto& part : request.parts)
                    if (part.filename.empty()) form[part.name] = part.data;
                path.resize(std::min(mark, path.size()));
                paths.push_back(path);
                if (held.count(path)) return held[path].push_back({request, reply});
                if (auto it = canned.find(path); it != canned.end())
                    return reply.respond(200, it->second.dump());
                answerFromService(service, kBase, request, reply);
            });
    }
    void uninstallService() { platform::URLSession::shared().setTransport(nullptr); }

    void hold(const std::string& path) { held[path]; }
    // Lets the held requests of the path go: the service's answer to each, or the given reply (a null
    // reply fails the transfer).
    void release(const std::string& path, std::optional<lockservice::Json> reply = std::nullopt) {
        auto waiting = std::move(held[path]);
        held.erase(path);
        for (auto& h : waiting) {
            if (reply && reply->is_null())
                h.reply.fail(platform::makeError(-1, "NSURLErrorDomain", "offline"));
            else if (reply)
                h.reply.respond(200, reply->dump());
            else
                answerFromService(service, kBase, h.request, h.reply);
        }
    }
    // Lets the held requests of the path go with a body that is not JSON (a proxy's error page).
    void releaseText(const std::string& path, const std::string& body) {
        auto waiting = std::move(held[path]);
        held.erase(path);
        for (auto& h : waiting) h.reply.respond(200, body);
    }
    // Lets the held request at `index` go with the service's answer; the others stay held.
    void releaseOne(const std::string& path, std::size_t index) {
        auto& waiting = held[path];
        auto h = waiting.at(index);
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(index));
        answerFromService(service, kBase, h.request, h.reply);
    }

    // How many requests went to the path.
    int count(const std::string& path) const {
        return static_cast<int>(std::count(paths.begin(), paths.end(), path));
    }

    // Some tests also start it on loopback (an upload over HTTP): bounded as loopbackServiceOptions says.
    lockservice::LockService service{loopbackServiceOptions()};
    std::shared_ptr<platform::InProcessTransport> transport;
    std::map<std::string, lockservice::Json> canned;
    // By path, without the query.
    std::map<std::string, std::vector<HeldRequest>> held;
    // The fields of each path's latest request (a GET's query, a multipart request's plain parts).
    std::map<std::string, lockservice::Form> lastForms;
    std::vector<std::string> paths;
};

}  // namespace testing_support
