/*
 * Fetches an image code in two steps, a sign and then the picture for that sign, and sends the SMS
 * request that uses both. The sign and SMS requests go through post, which judges the reply, shows
 * a refusal and then calls back; the picture is downloaded directly and reports failures only to
 * its caller. Callbacks may be empty.
 */
#include "Classes/ViewControllers/Account/GetCodeImageVCModel.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Platform/Foundation/URLSession.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

// The code of the failures the model makes itself.
constexpr const char* kLocalCode = "00000";

// The local code marks a failure as the model's own, which makes showsFailure answer false: "参数不全"
// reaches the caller but raises no alert here.
NetWorkRemindResultPtr localFailure(const char* message, const std::string& url) {
    return NetWorkRemind::netWorkRemind(std::string(kLocalCode), std::string(message), url, nullptr);
}

}  // namespace

bool GetCodeImageVCModel::showsFailure(const NetWorkRemindResult& result) {
    // Whatever its number: a "KX" code numbers its refusal by itself, any other code as kServerFailure.
    return result.serverCode != kLocalCode && server_reply::messageToShow(result).has_value();
}

void GetCodeImageVCModel::post(const std::string& url, const json& params, ReplyFinish finish) {
    // The request keeps the model until its reply has been handled.
    auto self = selfAs<GetCodeImageVCModel>();
    // Judged here: the sign of a refused reply is still used.
    service::send(*this, url, params,
                  [self, url, finish = std::move(finish)](service::Answer reply) {
                      // An unanswered request stays quiet: it shows nothing.
                      auto judged = service::judgeAnswered(url, reply);
                      // The alert comes before the callback, so a caller can ask showsFailure
                      // about the same result and avoid showing the message twice.
                      if (showsFailure(*judged)) ScreenServices::shared().showStandardAlert(judged->message);
                      if (finish) finish(reply ? std::optional<json>(*reply) : std::nullopt, judged);
                  },
                  {.judge = false});
}

void GetCodeImageVCModel::requestRegSignWithfinishBlock(ReplyFinish finish) {
    post(serviceURL(kRegSignURL), json::object(), std::move(finish));
}

void GetCodeImageVCModel::requestSignImagewith(const std::string& sign, ImageFinish finish) {
    const auto url = serviceURL(kCodeImageURL);
    // Checked before any request is made, so the callback runs synchronously here, before this
    // method returns.
    if (sign.empty()) {
        if (finish) finish(localFailure("参数不全", url));
        return;
    }
    platform::URLRequest request;
    // The sign becomes part of a query string, where an unencoded "&" or "+" would change what the
    // server reads.
    request.url = url + "?sign=" + platform::percentEncode(sign);
    request.timeout = kImageTimeout;
    // The callback never uses self; capturing it is what keeps the model alive until the download
    // ends.
    auto self = selfAs<GetCodeImageVCModel>();
    platform::URLSession::shared().start(
        request, [self, url, finish = std::move(finish)](platform::URLResponse response) {
            if (!finish) return;
            // The bytes are not decoded here: a non-empty body with status 200 counts as a
            // picture, so the caller must cope with data that is no image.
            if (response.error || response.status != 200 || response.data.empty()) {
                finish(localFailure("请求数据异常", url));
                return;
            }
            finish(std::move(response.data));
        });
}

void GetCodeImageVCModel::requestSignImageFinishBlock(SignImageFinish finish) {
    auto self = selfAs<GetCodeImageVCModel>();
    requestRegSignWithfinishBlock(
        [self, finish = std::move(finish)](std::optional<json> reply, NetWorkRemindResultPtr judged) {
            if (!finish) return;
            // Looks at the shape of the reply, not at the judged result, so a refusal that carries
            // a "data" object still goes on to the picture.
            if (!reply || !reply->contains("data") || !(*reply)["data"].is_object()) {
                finish(judged);
                return;
            }
            // A missing sign becomes empty text, which requestSignImagewith turns into the failure
            // "参数不全" without a download.
            const auto sign = server_reply::textOf((*reply)["data"], "sign").value_or("");
            self->requestSignImagewith(sign, [finish, sign](platform::Result<std::string> bytes) {
                if (!bytes) return finish(bytes.error());
                finish(SignImage{std::move(*bytes), sign});
            });
        });
}

void GetCodeImageVCModel::requestSMSwith(const std::string& mobile, const std::string& imageCode,
                                         const std::string& sign, SmsFinish finish) {
    const auto url = serviceURL(kSendWithImageURL);
    // An empty argument ends the request here, with the callback run before this method returns.
    if (mobile.empty() || imageCode.empty() || sign.empty()) {
        if (finish) finish(localFailure("参数不全", url));
        return;
    }
    post(url, {{"mobile", mobile}, {"image_code", imageCode}, {"sign", sign}},
         [finish = std::move(finish)](std::optional<json>, NetWorkRemindResultPtr judged) {
             if (!finish) return;
             // An empty status means done. In the other case post has already shown the server's
             // message, if there was one to show.
             if (judged->isSuccess()) return finish({});
             finish(judged);
         });
}
