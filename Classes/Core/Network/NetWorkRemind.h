#pragma once
// The judge of one server reply: turns the result code and message (or the transport error) into
// one result that callers test (1000 success, 10000 failed request, 1006 session lost, else a failure
// the server reported: "KX" and four digits from 1001 to 9999 but 1006 as that number, any other code
// as 1001), records the request's usage event and starts the session drop on the session
// codes "CM0001" and "CM0003".

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Error.h"

inline constexpr const char* kNetWorkRemindErrorDomain = "quorvexo_NetWorkRemindErrorDomain";
inline constexpr const char* kNetWorkRemindErrorCodeKey = "quorvexo_NetWorkRemindErrorCode";

struct NetWorkRemindResult : platform::Error {
    static constexpr int kSuccess = 1000;
    static constexpr int kSessionLost = 1006;
    // A failure the server reported under a code that names no number.
    static constexpr int kServerFailure = 1001;
    static constexpr int kRequestFailed = 10000;
    // The message of a reply without a result code: one that is not JSON, or not of the shape asked.
    static constexpr const char* kUnusableReplyMessage = "请求异常，请稍后重试！";

    // The localized description: the message to show; empty when there is none.
    std::string message;
    // The server's result code ("quorvexo_NetWorkRemindErrorCode"), when there is one.
    std::optional<std::string> serverCode;

    bool isSuccess() const { return code == kSuccess; }
};
using NetWorkRemindResultPtr = std::shared_ptr<const NetWorkRemindResult>;

class NetWorkRemind {
  public:
    static NetWorkRemindResultPtr netWorkRemind(const std::optional<std::string>& code,
                                                const std::optional<std::string>& message,
                                                const std::string& url, const std::string& opType,
                                                const platform::ErrorPtr& error);
    static NetWorkRemindResultPtr netWorkRemind(const std::optional<std::string>& code,
                                                const std::optional<std::string>& message,
                                                const std::string& url, const platform::ErrorPtr& error) {
        return netWorkRemind(code, message, url, "0", error);
    }
    // "CM0001" and "CM0003": the service holds the session no longer.
    static bool isSessionLost(const std::optional<std::string>& code) {
        return code == "CM0001" || code == "CM0003";
    }
    // "KX4100" and "KX4101": the token check refused the session's token.
    static bool isTokenRefused(const std::optional<std::string>& code) {
        return code == "KX4100" || code == "KX4101";
    }
    // Shows the message; the session is dropped when the user confirms it, unless it has ended by then.
    static void backToLoginView(const std::string& message);
    static void addStatisticsCount(const std::string& url, const std::string& opType,
                                   const std::string& outcome);
    static void addStatisticsCount(const std::string& url, const std::string& outcome) {
        addStatisticsCount(url, "0", outcome);
    }
    // The four-digit endpoint code of a full URL (with op_type for the grant endpoint), or "".
    static std::string endpointCode(const std::string& url, const std::string& opType);
};
