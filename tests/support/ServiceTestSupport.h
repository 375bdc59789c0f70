#pragma once
// A fixture for code that talks to the lock service through the in-process transport: the base URL
// on loopback, the recording screen seam, the statistics client started, and canned replies by path.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/StatisticsHelper.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/StatisticsClient.h"
#include "Utils/ServiceURL.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/RecordingScreenServices.h"
#include "tests/support/ServiceSession.h"

namespace testing_support {

// The fields of an application/x-www-form-urlencoded body, decoded as the emulator's HTTP front does.
inline std::map<std::string, std::string> decodeForm(const std::string& body) {
    return lockservice::formFields(body);
}

// The code of the newest SMS in the emulator's outbox (the newest to `mobile` when given), or "".
inline std::string newestSmsCode(const lockservice::LockService& service, const std::string& mobile = {}) {
    const auto outbox = service.smsOutbox();
    for (auto it = outbox.rbegin(); it != outbox.rend(); ++it) {
        if (!mobile.empty() && it->first != mobile) continue;
        const auto at = it->second.find_first_of("0123456789");
        return at == std::string::npos ? std::string() : it->second.substr(at, 6);
    }
    return {};
}

// The emulator called directly, for tests of its routes: `call` signs the account in first.
class RouteTest : public LockAppTest {
  protected:
    nlohmann::json call(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, signedIn(service, account, std::move(form)));
    }
    // A test of a route over HTTP starts it on loopback: bounded as loopbackServiceOptions says.
    lockservice::LockService service{loopbackServiceOptions()};
};

// Answers a request the application sent to the service at `base` from the emulator in process: a GET
// from its GET routes with the query's fields, anything else from its form routes (a multipart one
// with its file parts), or by the path's next mishap (a hung one is never answered).
// The service's answer to a request, as its HTTP front gives it; none when a mishap holds it unanswered.
struct ServiceAnswer {
    long status;
    std::string body;
};
inline std::optional<ServiceAnswer> answerOf(lockservice::LockService& service, const std::string& base,
                                             const platform::URLRequest& request) {
    auto path = request.url.substr(base.size());
    if (request.method == "GET") {
        std::string query;
        if (auto mark = path.find('?'); mark != std::string::npos) {
            query = path.substr(mark + 1);
            path.resize(mark);
        }
        auto answer = service.get(path, decodeForm(query));
        return ServiceAnswer{answer.status, answer.body};
    }
    if (auto mishap = service.takeNextMishap(path)) {
        if (*mishap == lockservice::LockService::Mishap::Garble)
            return ServiceAnswer{lockservice::kGarbledStatus, lockservice::kGarbledPage};
        return std::nullopt;
    }
    if (request.parts.empty()) return ServiceAnswer{200, service.call(path, decodeForm(request.body)).dump()};
    lockservice::Form form;
    lockservice::FileParts files;
    for (const auto& part : request.parts) {
        if (part.filename.empty())
            form[part.name] = part.data;
        else
            files.push_back({part.name, part.filename, part.contentType, part.data});
    }
    return ServiceAnswer{200, service.call(path, form, files).dump()};
}

inline void answerFromService(lockservice::LockService& service, const std::string& base,
                              const platform::URLRequest& request,
                              const platform::InProcessTransport::Responder& reply) {
    if (auto answer = answerOf(service, base, request)) reply.respond(answer->status, answer->body);
}

class ServiceTest : public LockAppTest {
  protected:
    static constexpr const char* kBase = "http://127.0.0.1:1/";

    void SetUp() override {
        LockAppTest::SetUp();
        screens = RecordingScreenServices::install();
        platform::Settings::shared().set(kServiceBaseURLSetting, kBase);
        platform::Settings::shared().set(kStatisticsAppKeySetting, "0123456789");
        StatisticsHelper().addStatisticsManual();
        installTransport();
    }

    // The replies' transport, in the application's URL session (again after a relaunch, which made
    // a new one).
    void installTransport() {
        transport = platform::InProcessTransport::install(
            [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
                const auto path = request.url.substr(std::string(kBase).size());
                auto it = replies.find(path);
                if (it == replies.end()) return reply.respond(404, "not found");
                reply.respond(200, it->second.dump());
            });
    }

    // The form fields of the n-th request, decoded.
    std::map<std::string, std::string> fieldsOf(size_t index) const {
        return decodeForm(transport->requests().at(index).body);
    }
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> paths;
        for (const auto& r : transport->requests()) paths.push_back(r.url.substr(std::string(kBase).size()));
        return paths;
    }
    std::vector<std::string> events() const { return platform::StatisticsClient::shared().eventIds(); }

    std::shared_ptr<RecordingScreenServices> screens;
    std::shared_ptr<platform::InProcessTransport> transport;
    std::map<std::string, nlohmann::json> replies;  // by path ("common/user/login")
};

}  // namespace testing_support
