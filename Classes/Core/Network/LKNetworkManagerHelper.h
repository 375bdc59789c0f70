#pragma once
// Every request to the lock service goes through here. At most one request per URL is in flight; a
// later call for a pending URL is not sent: with the same parameters it shares the pending reply, with
// other parameters it is answered as unsent when the pending request ends. Every caller is answered
// exactly once, unless its owner cancels it first (then it is answered as unsent at once).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/KXNetWorkManager.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/SharedSelf.h"

class LKNetworkManagerHelper : public platform::SharedSelf<LKNetworkManagerHelper> {
  public:
    // The reply without null values in its dictionaries, or the failure: the transport's, an error of
    // kNotJsonDomain for a reply that is not JSON, or a quiet one (platform::quiet) for a request
    // cancelled or never sent.
    using FinishCallback = std::function<void(platform::Result<nlohmann::json>)>;
    static constexpr const char* kNotJsonDomain = "LockServiceReplyNotJSON";
    // Who a request was sent for (a screen); only its identity is used.
    using Owner = const void*;

    static std::shared_ptr<LKNetworkManagerHelper> shareHelper();

    // The key list, method, data dictionary and head flag have no effect: every request is a form
    // POST carrying the session parameters whenever a session is stored.
    void sendRequestToBaseURL(const std::string& url, const nlohmann::json& params,
                              const nlohmann::json& paramsKeyArray, int method,
                              const nlohmann::json& dataDictionary, bool head, FinishCallback finish,
                              Owner owner = nullptr);
    // The same with no key list, method 1 and no data dictionary.
    void sendRequestToBaseURL(const std::string& url, const nlohmann::json& params, FinishCallback finish,
                              Owner owner = nullptr);

    // Answers every caller of the URL as unsent and aborts its request.
    void cancelRequestForBaseUrl(const std::string& url);
    // Answers and forgets the owner's callers only; aborts the request when no caller is left.
    void cancelRequestForBaseUrl(const std::string& url, Owner owner);

    std::shared_ptr<KXNetWorkManager> requestManagerFor(const std::string& url) const;
    bool isPending(const std::string& url) const { return pending_.count(url) != 0; }
    // The time-out alert.
    void showDailogForError(const platform::ErrorPtr& error);
    static std::string MD5(const std::string& text);
    bool canAddLogForRequestUrl(const std::string&) const { return true; }

  private:
    struct Caller {
        Owner owner;
        bool sharesReply;
        FinishCallback finish;
    };
    struct Pending {
        std::shared_ptr<KXNetWorkManager> manager;
        nlohmann::json params;
        std::vector<Caller> callers;
    };

    void kxNetworkWithToBaseURL(const std::string& url, const nlohmann::json& params, bool head,
                                Caller first);
    void handleReply(const std::string& url, const std::shared_ptr<KXNetWorkManager>& manager,
                     platform::Result<std::string> text);
    void cancel(const std::string& url, const std::function<bool(const Caller&)>& matches);

    static void answerUnsent(const FinishCallback& finish);

    std::map<std::string, Pending> pending_;
};
