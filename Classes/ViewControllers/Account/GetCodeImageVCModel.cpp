#include "Classes/ViewControllers/Account/GetCodeImageVCModel.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using nlohmann::json;

namespace {

// The code of the failures the model makes itself.
constexpr const char* kLocalCode = "00000";

NetWorkRemindResultPtr localFailure(const char* message, const std::string& url) {
    return NetWorkRemind::netWorkRemind(std::string(kLocalCode), std::string(message), url, nullptr);
}

}  // namespace

bool GetCodeImageVCModel::showsFailure(const NetWorkRemindResult& result) {
    return result.code == NetWorkRemindResult::kServerFailure && result.serverCode != kLocalCode &&
           !StringNull::isBlankString(result.message);
}

void GetCodeImageVCModel::post(const std::string& url, const json& params, ReplyFinish finish) {
    auto screen = std::dynamic_pointer_cast<BaseViewController>(currentViewController());
    if (screen) screen->addRequestUrl(url);
    std::weak_ptr<BaseViewController> weakScreen = screen;
    // The request keeps the model until its reply has been handled.
    auto self = selfAs<GetCodeImageVCModel>();
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [self, url, weakScreen, finish = std::move(finish)](std::optional<json> reply,
                                                            platform::ErrorPtr error) {
            const json body = reply.value_or(json::object());
            auto judged = NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                                       server_reply::textOf(body, "rlt_msg"), url, error);
            if (showsFailure(*judged)) ScreenServices::shared().showStandardAlert(judged->message);
            if (finish) finish(std::move(reply), judged);
            if (auto owner = weakScreen.lock()) owner->removeRequestUrl(url);
        },
        screen ? screen->requestOwner() : nullptr);
}

void GetCodeImageVCModel::requestRegSignWithfinishBlock(ReplyFinish finish) {
    post(serviceURL(kRegSignURL), json::object(), std::move(finish));
}

void GetCodeImageVCModel::requestSignImagewith(const std::string& sign, ImageFinish finish) {
    const auto url = serviceURL(kCodeImageURL);
    if (sign.empty()) {
        if (finish) finish(std::nullopt, localFailure("参数不全", url));
        return;
    }
    platform::URLRequest request;
    request.url = url + "?sign=" + platform::percentEncode(sign);
    request.timeout = kImageTimeout;
    auto self = selfAs<GetCodeImageVCModel>();
    platform::URLSession::shared().start(
        request, [self, url, finish = std::move(finish)](platform::URLResponse response) {
            if (!finish) return;
            if (response.error || response.status != 200 || response.data.empty()) {
                finish(std::nullopt, localFailure("请求数据异常", url));
                return;
            }
            finish(std::move(response.data), nullptr);
        });
}

void GetCodeImageVCModel::requestSignImageFinishBlock(SignImageFinish finish) {
    auto self = selfAs<GetCodeImageVCModel>();
    requestRegSignWithfinishBlock(
        [self, finish = std::move(finish)](std::optional<json> reply, NetWorkRemindResultPtr judged) {
            if (!finish) return;
            if (!reply || !reply->contains("data") || !(*reply)["data"].is_object()) {
                finish(std::nullopt, judged);
                return;
            }
            const auto sign = server_reply::textOf((*reply)["data"], "sign").value_or("");
            self->requestSignImagewith(
                sign, [finish, sign](std::optional<std::string> bytes, platform::ErrorPtr error) {
                    if (!bytes) {
                        finish(std::nullopt, error);
                        return;
                    }
                    finish(SignImage{std::move(*bytes), sign}, nullptr);
                });
        });
}

void GetCodeImageVCModel::requestSMSwith(const std::string& mobile, const std::string& imageCode,
                                         const std::string& sign, SmsFinish finish) {
    const auto url = serviceURL(kSendWithImageURL);
    if (mobile.empty() || imageCode.empty() || sign.empty()) {
        if (finish) finish(false, localFailure("参数不全", url));
        return;
    }
    post(url, {{"mobile", mobile}, {"image_code", imageCode}, {"sign", sign}},
         [finish = std::move(finish)](std::optional<json>, NetWorkRemindResultPtr judged) {
             if (finish) finish(judged->isSuccess(), judged);
         });
}
