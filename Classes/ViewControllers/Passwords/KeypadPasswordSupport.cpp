/*
 * Checks a new custom password, gets its command from the server and passes it to the model for
 * the relay to the lock, and judges replies. The checks report just the first problem and touch no
 * screen. The change runs asynchronously and ends quietly if the screen or the model has gone.
 */
#include "Classes/ViewControllers/Passwords/KeypadPasswordSupport.h"

#include <algorithm>

#include "Classes/Core/Network/ReplyText.h"

namespace keypad_password {

// The order decides the text: "12345" with an empty repetition gives "新密码不符合要求", since the format
// is checked before the repetition.
std::optional<std::string> customPasswordProblem(const std::string& fresh, const std::string& again) {
    if (fresh.empty()) return "新密码不能为空";
    if (!SetCustomPWVCModel::validateCustompasswd(fresh)) return "新密码不符合要求";
    if (again.empty()) return "确认密码不能为空";
    if (fresh != again) return "新密码和确认密码不一致";
    return std::nullopt;
}

void changeCustomPassword(BaseViewController& screen, const std::shared_ptr<SetCustomPWVCModel>& model,
                          const std::string& lockId, const std::string& lockNo, const std::string& password,
                          const std::optional<std::string>& failure) {
    auto weak = screen.weakAs<BaseViewController>();
    std::weak_ptr<SetCustomPWVCModel> weakModel = model;
    model->requestForSetLockerPWCMDForLockId(
        lockId, password,
        [weak, weakModel, lockNo, password, failure](platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            auto self = weak.lock();
            auto model = weakModel.lock();
            if (!self || !model) return;
            if (command) {
                // The busy indicator stays up here, because the model takes it down with its
                // result.
                model->findLockAndSetCustomPWForIpString(lockNo, *command, password, nullptr);
                return;
            }
            self->hideHUB();
            const platform::ErrorPtr error = platform::reasonOf(command);
            // A success without a command carries the judged "成功": no text of a failure.
            const bool judgedSuccess = error && error->domain == kNetWorkRemindErrorDomain &&
                                       error->code == NetWorkRemindResult::kSuccess;
            // A `failure` that is present but empty also falls through to the network text below.
            std::string message = failure.value_or(error && !judgedSuccess ? error->description : "");
            if (message.empty()) message = "请检测网络连接状态";
            self->showDialog(message);
        });
}

platform::ErrorPtr judgedReply(const std::optional<nlohmann::json>& reply, const platform::ErrorPtr& error,
                               const std::string& url, const std::string& opType) {
    if (!reply && error && error->domain == kNetWorkRemindErrorDomain) return error;
    const bool dictionary = reply && reply->is_object();
    // A reply that is no JSON object is judged without code or message, so `error` is left to
    // explain it.
    return NetWorkRemind::netWorkRemind(dictionary ? server_reply::textOf(*reply, "rlt_code") : std::nullopt,
                                        dictionary ? server_reply::textOf(*reply, "rlt_msg") : std::nullopt,
                                        url, opType, error);
}

// With the view's bottom at 700, a keyboard top of 500 gives 200, and one of 750 gives 0 instead
// of -50.
double coveredHeight(const platform::ui::View& view, double keyboardTop) {
    return std::max(0.0, view.frameInWindow().maxY() - keyboardTop);
}

}  // namespace keypad_password
