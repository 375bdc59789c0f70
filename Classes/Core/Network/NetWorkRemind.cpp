/*
 * Classifies a reply from its code, message and transport error, and returns a result object with
 * a number callers can test. Lost sessions are handled first and return early with a login alert;
 * other replies are sorted into success, server failure or failed request. Each of those is then
 * recorded as a usage event whose name joins an endpoint code, looked up from the URL, with a
 * two-digit outcome.
 */
#include "Classes/Core/Network/NetWorkRemind.h"

#include <cstdio>

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Utils/ServiceURL.h"

namespace {
// Description and message hold the same text, so code that sees only a platform::Error still gets
// it.
NetWorkRemindResultPtr makeResult(int code, const std::string& message,
                                  const std::optional<std::string>& serverCode) {
    auto result = std::make_shared<NetWorkRemindResult>();
    result->code = code;
    result->domain = kNetWorkRemindErrorDomain;
    result->description = message;
    result->message = message;
    result->serverCode = serverCode;
    return result;
}

// "KX" and four digits names its failure by number, from 1001 up (not 1006): the lock layer's codes
// share the models' blocks, and 1000 and 1006 mean success and a lost session.
int serverFailureCode(const std::optional<std::string>& code) {
    if (!code || code->size() != 6 || code->compare(0, 2, "KX") != 0)
        return NetWorkRemindResult::kServerFailure;
    int number = 0;
    for (char c : code->substr(2)) {
        if (c < '0' || c > '9') return NetWorkRemindResult::kServerFailure;
        number = number * 10 + (c - '0');
    }
    // "KX4100" gives 4100, while "KX0999" and "KX1006" both become 1001, so a failure can't be
    // mistaken for success or a lost session.
    if (number <= NetWorkRemindResult::kSuccess || number == NetWorkRemindResult::kSessionLost)
        return NetWorkRemindResult::kServerFailure;
    return number;
}
}  // namespace

NetWorkRemindResultPtr NetWorkRemind::netWorkRemind(const std::optional<std::string>& code,
                                                    const std::optional<std::string>& message,
                                                    const std::string& url, const std::string& opType,
                                                    const platform::ErrorPtr& error) {
    // Both session codes are failures: the caller must not read "data" (and no event is recorded).
    if (isSessionLost(code)) {
        backToLoginView(message.value_or(""));
        // The alert already carries the text, so the result's message is empty; the session code
        // is not passed on in serverCode either.
        return makeResult(NetWorkRemindResult::kSessionLost, "", std::nullopt);
    }
    std::string outcome;
    std::string text;
    int result;
    // An absent code compares unequal here. Success needs no message; the text is then empty.
    if (code == "KX0000") {
        outcome = "01";
        result = NetWorkRemindResult::kSuccess;
        text = message.value_or("");
    } else if (message) {
        // A message without any code also lands here and yields 1001.
        outcome = "02";
        result = serverFailureCode(code);
        text = *message;
    } else {
        if (code && error)
            std::fprintf(stderr, "code :%s  requsetError:%s\n", code->c_str(),
                         error->localizedDescription().c_str());
        // Without a message the code's number is not used: "KX4100" alone gives 10000, though it
        // still travels in serverCode.
        result = NetWorkRemindResult::kRequestFailed;
        if (error) {
            outcome = "03";
            text = "网络请求出错啦!";
        } else {
            // A code without a message is the server's answer; no code at all means no usable reply.
            outcome = code ? "02" : "03";
            text = NetWorkRemindResult::kUnusableReplyMessage;
        }
    }
    addStatisticsCount(url, opType, outcome);
    return makeResult(result, text, code);
}

void NetWorkRemind::backToLoginView(const std::string& message) {
    // dropOfCurrentSession() is evaluated now, before the alert is answered, so the action is
    // prepared for the session in use at this moment.
    ScreenServices::shared().showStandardAlert(message, nullptr, TokenVaild::dropOfCurrentSession());
}

std::string NetWorkRemind::endpointCode(const std::string& url, const std::string& opType) {
    struct Row {
        const char* path;
        const char* code;
    };
    static const Row kRows[] = {
        {"%@system/user/login", "0101"},
        {"%@blm/lock/install.do", "0102"},
        {"%@system/sms/mobile_code", "0103"},
        {"%@system/user/register", "0104"},
        {"%@system/user/update_password", "0105"},
        {"%@blm/lock/list.do", "0106"},
        {"%@blm/lock/auth_users.do", "0109"},
        {"%@common/app/last_version", "0111"},
        {"%@showkeyinfo.do", "0112"},
        {"%@blm/lock/fk_lock_power.do", "0113"},
        {"%@blm/token/checktoken", "0114"},
        {"%@blm/lock/view.do", "0115"},
        {"%@blm/lock/get_command.do", "0116"},
        {"%@system/user/update_password.do", "0117"},
        {"%@system/user/update.do", "0118"},
        {"%@system/user/info.do", "0119"},
        {"%@getfuncpwcommand.do", "0120"},
        {"%@changefunctionpasswd.do", "0121"},
        {"%@blm/pwd/edit.do", "1010"},
    };
    // The grant endpoint has no row in the table, as its code depends on opType; values other than
    // "0" and "1" have no code.
    if (url == serviceURL("%@blm/lock/auth.do")) {
        if (opType == "0") return "0107";
        if (opType == "1") return "0108";
        return "";
    }
    for (const auto& row : kRows) {
        // Whole URLs are compared, which matters because update_password ("0105") and
        // update_password.do ("0117") differ only in their ending. A URL with a query string
        // matches no row.
        if (url == serviceURL(row.path)) return row.code;
    }
    return "";
}

void NetWorkRemind::addStatisticsCount(const std::string& url, const std::string& opType,
                                       const std::string& outcome) {
    // A successful login is recorded as "0101" + "01" = "010101". For an unlisted URL the event is
    // the outcome alone.
    StatisticsHelper::clickLogEventWithEventID(endpointCode(url, opType) + outcome);
}
