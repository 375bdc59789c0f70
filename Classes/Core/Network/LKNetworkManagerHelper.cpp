/*
 * Keeps a table of pending requests by URL and fans each reply out to the callers waiting on it.
 * The first call for a URL creates a KXNetWorkManager and an entry; later calls only join that
 * entry's list. handleReply() takes the entry out of the table, parses the text, logs the outcome
 * and answers the callers, while cancel() removes matching callers and aborts the request once the
 * list is empty. In both paths the table is updated before callbacks run, because a callback may
 * call back into the helper.
 */
#include "Classes/Core/Network/LKNetworkManagerHelper.h"

#include <algorithm>

#include "Classes/Core/ScreenServices.h"
#include "Platform/Foundation/Bytes.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/JsonString.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/MD5EncodeHelper.h"

using nlohmann::json;

std::shared_ptr<LKNetworkManagerHelper> LKNetworkManagerHelper::shareHelper() {
    return platform::Registry::shared<LKNetworkManagerHelper>();
}

void LKNetworkManagerHelper::sendRequestToBaseURL(const std::string& url, const json& params, const json&,
                                                  int, const json&, bool head, FinishCallback finish,
                                                  Owner owner) {
    // The table is keyed by URL alone, so differing parameters don't make a separate entry; they
    // only decide whether the caller shares the reply.
    auto it = pending_.find(url);
    if (it != pending_.end()) {
        // Never a second request for the URL: share its reply, or be answered when it ends.
        const bool same = it->second.params == params;
        it->second.callers.push_back({owner, same, std::move(finish)});
        return;
    }
    // The first caller shares the reply by definition, as its parameters are the ones sent.
    kxNetworkWithToBaseURL(url, params, head, {owner, true, std::move(finish)});
}

void LKNetworkManagerHelper::sendRequestToBaseURL(const std::string& url, const json& params,
                                                  FinishCallback finish, Owner owner) {
    sendRequestToBaseURL(url, params, nullptr, KXNetWorkManager::kFormPost, nullptr, true, std::move(finish),
                         owner);
}

void LKNetworkManagerHelper::kxNetworkWithToBaseURL(const std::string& url, const json& params, bool head,
                                                    Caller first) {
    DDLoggerHelper::logForRequesetStartWithUrl(url, params);
    auto manager = KXNetWorkManager::create();
    // The entry must be complete before the send: without network the completion runs inside
    // sendMessageToBaseURL(), and handleReply() answers only callers it finds here. That call may
    // also erase the entry, so `pending` must not be used after it.
    auto& pending = pending_[url];
    pending.manager = manager;
    pending.params = params;
    pending.callers.push_back(std::move(first));
    // Weak both ways: the helper owns the manager while the request is pending.
    auto weak = weakAs<LKNetworkManagerHelper>();
    std::weak_ptr<KXNetWorkManager> weakManager = manager;
    manager->sendMessageToBaseURL(
        url, params, KXNetWorkManager::kFormPost, nullptr, head,
        [weak, url, weakManager](platform::Result<std::string> text) {
            if (auto self = weak.lock()) self->handleReply(url, weakManager.lock(), std::move(text));
        });
}

void LKNetworkManagerHelper::handleReply(const std::string& url,
                                         const std::shared_ptr<KXNetWorkManager>& manager,
                                         platform::Result<std::string> text) {
    auto it = pending_.find(url);
    // Comparing managers tells requests for the same URL apart. If one was cancelled and another
    // sent, a late reply of the first finds an entry with a different manager and is ignored.
    if (it == pending_.end() || it->second.manager != manager) return;  // cancelled meanwhile
    // Taken out before anyone is answered, so a callback that requests the same URL again starts a
    // new request instead of joining a finished one.
    Pending pending = std::move(it->second);
    pending_.erase(it);

    // A reply that is not UTF-8 text counts as one that is not JSON.
    const bool transportFailed = !text && text.error()->domain != KXNetWorkManager::kNotTextDomain;
    const platform::ErrorPtr error = transportFailed ? text.error() : nullptr;
    // Runs once per request, however many callers share it, and before they are answered.
    if (error) showDailogForError(error);
    std::optional<json> parsed;
    if (text) {
        parsed = platform::json::parse(*text);
        if (parsed) removeNullObjectValues(*parsed);
    }
    // Must stay ahead of building `reply`, which moves the parsed value away.
    DDLoggerHelper::logForRequesetEndWithUrl(url, pending.params, parsed, error);
    platform::Result<json> reply =
        parsed ? platform::Result<json>(std::move(*parsed))
               : platform::Failure{error ? error : platform::makeError(0, kNotJsonDomain)};
    // The last caller that shares the reply is handed it; those before it get copies.
    auto last = pending.callers.end();
    // With callers A (shares), B (other parameters) and C (shares), `last` ends at C: A gets a
    // copy, B is answered as unsent and C receives the moved reply. Nobody after `last` reads the
    // reply, so moving it there is sound.
    for (auto c = pending.callers.begin(); c != pending.callers.end(); ++c) {
        if (c->finish && c->sharesReply) last = c;
    }
    for (auto c = pending.callers.begin(); c != pending.callers.end(); ++c) {
        if (!c->finish) continue;
        if (!c->sharesReply) {
            answerUnsent(c->finish);
        } else if (c == last) {
            c->finish(std::move(reply));
        } else {
            c->finish(reply);
        }
    }
}

void LKNetworkManagerHelper::cancel(const std::string& url,
                                    const std::function<bool(const Caller&)>& matches) {
    auto it = pending_.find(url);
    if (it == pending_.end()) return;
    auto& callers = it->second.callers;
    // Callers are collected first and answered only at the end; answering inside the loop could
    // let a callback change the list or the table being walked.
    std::vector<Caller> cancelled;
    for (auto c = callers.begin(); c != callers.end();) {
        if (matches(*c)) {
            cancelled.push_back(std::move(*c));
            c = callers.erase(c);
        } else {
            ++c;
        }
    }
    // While other callers remain, the request runs on for them. Aborting drops the manager's
    // completion, so handleReply() isn't reached and the cancelled callers are answered below
    // instead.
    if (callers.empty()) {
        it->second.manager->cancelRequest();
        pending_.erase(it);
    }
    for (auto& caller : cancelled) {
        if (caller.finish) answerUnsent(caller.finish);
    }
}

void LKNetworkManagerHelper::answerUnsent(const FinishCallback& finish) {
    // The error is a quiet one, which lets receivers tell it from a real failure with
    // platform::quiet.
    finish(platform::Failure{platform::quietError("request cancelled or not sent")});
}

void LKNetworkManagerHelper::cancelRequestForBaseUrl(const std::string& url) {
    cancel(url, [](const Caller&) { return true; });
}

// A null owner matches the callers that were sent without one, since null is the default.
void LKNetworkManagerHelper::cancelRequestForBaseUrl(const std::string& url, Owner owner) {
    cancel(url, [owner](const Caller& c) { return c.owner == owner; });
}

// Returns null when no request for the URL is pending.
std::shared_ptr<KXNetWorkManager> LKNetworkManagerHelper::requestManagerFor(const std::string& url) const {
    auto it = pending_.find(url);
    return it == pending_.end() ? nullptr : it->second.manager;
}

void LKNetworkManagerHelper::showDailogForError(const platform::ErrorPtr& error) {
    // Only a time-out raises an alert here; other transport errors are left to the callers.
    if (error && error->code == platform::url_error::kTimedOut) {
        ScreenServices::shared().showStandardAlert("请求超时");
    }
}

std::string LKNetworkManagerHelper::MD5(const std::string& text) {
    return MD5EncodeHelper::fileMD5(platform::toBytes(text));
}
