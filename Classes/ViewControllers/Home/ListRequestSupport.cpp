/*
 * Takes a list request from its reply to the message on the screen. textOf and rowsOf read the
 * JSON whatever its shape, judge makes one result of reply and error, and showFailure chooses how
 * to tell the user. The flag that judge sets must be passed on to showFailure, which stays quiet
 * when nobody answered.
 */
#include "Classes/ViewControllers/Home/ListRequestSupport.h"

#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

using nlohmann::json;

namespace list_request {

namespace {
constexpr const char* kRequestFailedMessage = "网络请求出错了";
constexpr const char* kSessionElsewhere = "CM0003";
}  // namespace

std::optional<std::string> textOf(const json& reply, const char* key) {
    // The key is tested first because operator[] on a const json must not be given a missing key.
    if (!reply.is_object() || !reply.contains(key)) return std::nullopt;
    const auto& value = reply[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::nullopt;
    // Strings have returned above, since dump would put quotes around them. The number 12 becomes
    // "12" and true becomes "true".
    return value.dump();
}

json rowsOf(const json& reply) {
    // A reply of the wrong shape gives the same empty array as a page without rows, so callers can
    // loop without checks but cannot tell the two apart.
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object()) return json::array();
    const auto& data = reply["data"];
    if (!data.contains("rows") || !data["rows"].is_array()) return json::array();
    return data["rows"];
}

std::optional<std::string> storedToken() {
    auto token = SaveUserDataHelp::readUserText("token");
    if (token && token->empty()) return std::nullopt;
    return token;
}

NetWorkRemindResultPtr judge(const std::optional<json>& reply, const platform::ErrorPtr& error,
                             const std::string& url, bool* answered) {
    *answered = reply.has_value() || error != nullptr;
    if (!*answered) {
        auto result = std::make_shared<NetWorkRemindResult>();
        result->code = NetWorkRemindResult::kRequestFailed;
        result->domain = kNetWorkRemindErrorDomain;
        return result;
    }
    // With an error and no reply the body is null, and textOf finds neither code nor message in
    // it.
    const json body = reply.value_or(json());
    return NetWorkRemind::netWorkRemind(textOf(body, "rlt_code"), textOf(body, "rlt_msg"), url, error);
}

void showFailure(const NetWorkRemindResult& result, bool answered,
                 const std::shared_ptr<platform::ui::ViewController>& screen) {
    if (!answered || result.isSuccess() || result.code == NetWorkRemindResult::kSessionLost) return;
    const bool blank = result.message.find_first_not_of(" \t\r\n") == std::string::npos;
    // This comes before the test of the server code, so a kSessionElsewhere reply with a blank
    // message still shows the general dialog.
    if (result.code == NetWorkRemindResult::kRequestFailed || blank) {
        if (screen) ScreenServices::shared().showDialog(kRequestFailedMessage, screen);
        return;
    }
    if (result.serverCode == kSessionElsewhere) return;
    if (screen) {
        ScreenServices::shared().showStandardAlert(result.message, screen);
    } else {
        AlertViewHelp().showAletrViews(result.message, nullptr);
    }
}

}  // namespace list_request
