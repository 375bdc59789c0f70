#pragma once
// The image code ("动态码") and the SMS-code request it gates. A screen makes a new model for each
// request: the sign request, then the picture of that sign as a plain GET outside the request
// layer; and the SMS request with the mobile number, the typed image code and the sign. Each
// request keeps its model alive until its callback has run.
//
// The model shows the server's message of a refused request itself, in the standard alert over
// the screen on top (showsFailure tells which results it showed); a lost session brings none of
// its own. A request that lacks an argument sends nothing and reports "参数不全".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Platform/Foundation/Result.h"

class GetCodeImageVCModel : public BaseVCModel {
  public:
    static constexpr const char* kRegSignURL = "%@system/reg_sign";
    static constexpr const char* kCodeImageURL = "%@system/code_image";
    static constexpr const char* kSendWithImageURL = "%@common/sms/send_with_image";
    // The picture download's time-out, in seconds.
    static constexpr double kImageTimeout = 15;

    // A picture's bytes and the sign it was issued with.
    struct SignImage {
        std::string image;
        std::string sign;
    };
    using SignImageFinish = std::function<void(platform::Result<SignImage>)>;
    // The reply (none when none came) and its judged result, never null: both, as the sign of a
    // refused sign reply still loads its picture.
    using ReplyFinish = std::function<void(std::optional<nlohmann::json>, NetWorkRemindResultPtr)>;
    using ImageFinish = std::function<void(platform::Result<std::string> bytes)>;
    // A failure's error is its NetWorkRemindResult.
    using SmsFinish = std::function<void(platform::Status)>;

    static std::shared_ptr<GetCodeImageVCModel> create() { return std::make_shared<GetCodeImageVCModel>(); }

    // The sign, then its picture: the picture and its sign, or the failure. A sign
    // reply with a failure code but with "data"."sign" still loads the picture.
    void requestSignImageFinishBlock(SignImageFinish finish);
    // The raw sign reply and its judged result.
    void requestRegSignWithfinishBlock(ReplyFinish finish);
    // The picture of a sign; a reply other than 200, or no bytes, is the failure "请求数据异常".
    void requestSignImagewith(const std::string& sign, ImageFinish finish);
    // The SMS code for the number: done, or the judged failure.
    void requestSMSwith(const std::string& mobile, const std::string& imageCode, const std::string& sign,
                        SmsFinish finish);

    // Whether the model showed this failure itself: the server refused with a message, whatever its code.
    static bool showsFailure(const NetWorkRemindResult& result);

  private:
    // Sends through the request layer for the screen (when set), judges the reply and shows the
    // server's refusal. An unanswered request is judged by nobody (code 10000, no message).
    void post(const std::string& url, const nlohmann::json& params, ReplyFinish finish);
};
