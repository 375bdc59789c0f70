#pragma once
// One request to the lock service: the session parameters added, the form body encoded, the reply
// text handed to the completion. Made fresh for each request; owned by the request layer while the
// request is pending.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/SharedSelf.h"
#include "Platform/Foundation/URLSession.h"

class KXNetWorkManager : public platform::SharedSelf<KXNetWorkManager> {
  public:
    enum Method { kGet = 0, kFormPost = 1, kJsonPost = 2 };
    static constexpr double kTimeout = 15;
    // The reply text, or the failure: the transport's, or for a reply that is not UTF-8 an error of
    // kNotTextDomain.
    using FinishCallback = std::function<void(platform::Result<std::string>)>;
    static constexpr const char* kNotTextDomain = "LockServiceReplyNotText";

    // Runs the reachability test and keeps its result.
    static std::shared_ptr<KXNetWorkManager> create();

    // Reachability of the service's host (the base URL's).
    bool isNetworkEnabled() const;
    bool isNetworkConnect() const { return isNetworkConnect_; }

    // Sends the request (the head flag has no effect). Without network the completion runs at once,
    // before this returns, with the error "Network disconnection" -1005.
    void sendMessageToBaseURL(const std::string& url, const nlohmann::json& params, int method,
                              const nlohmann::json& dataDictionary, bool head, FinishCallback finish);

    // "access_token", "user_id" and "phone_sn" from the stored session, or absent when one is empty.
    static std::optional<nlohmann::json> getHeadDic();
    // The form body of the parameters with the session parameters set over them.
    static std::string formBodyForParams(const nlohmann::json& params);

    // Cancels the running request; the completion is not called.
    void cancelRequest();
    const std::string& storeDataKey() const { return storeDataKey_; }

  private:
    KXNetWorkManager() = default;
    void finish(platform::Result<std::string> text);

    bool isNetworkConnect_ = false;
    FinishCallback finishCallbackBlock_;
    std::shared_ptr<platform::URLTask> currentConnection_;
    std::string storeDataKey_;
};
