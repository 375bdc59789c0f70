#pragma once
// The code block of the account screens (registration, forgotten password, the new number of a
// phone number change): the image-code picture with the sign it came with, the image-code field and
// the "获取验证码" button, which asks for an SMS code. A screen holds one block, places the views
// the block makes wherever its layout wants them, gives it its own image-code field, and tells it
// the number the code goes to through a function; the block holds the screen weakly.
//
//   codeBlock = VerifyCodeBlock::create(selfAs<BaseViewController>(), [weak = weakAs<MyScreen>()] { ... });
//   row->addSubview(codeBlock->makeImageCodeImageView({width - 110, 4, 80, 32}));
//   codeBlock->imageCodeTextField = imageCodeField;
//   codeBlock->makeVerifyButton({width - 100, 5, 60, 35}, smsRow);
//   codeBlock->getImageCode();
//
// The button's tap checks the number ("请输入有效手机号码") and the image code ("请填写动态码"), then
// sends the SMS request; a success starts the countdown (within 120 seconds of the last one the
// button's alert shows instead), a failure shows one message and fetches a new picture and sign.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Views/GBverifyButton.h"
#include "Platform/Foundation/SharedSelf.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Gestures.h"

class BaseViewController;

class VerifyCodeBlock : public platform::SharedSelf<VerifyCodeBlock> {
  public:
    static std::shared_ptr<VerifyCodeBlock> create(const std::shared_ptr<BaseViewController>& screen,
                                                   std::function<std::string()> mobile);

    // The picture view: scaled to fit, a tap on it fetches a new picture.
    const platform::ui::ImageViewPtr& makeImageCodeImageView(const platform::ui::Rect& frame);
    // The button, put into `container`, with a clear background and the layer colour given.
    const GBverifyButtonPtr& makeVerifyButton(
        const platform::ui::Rect& frame, const platform::ui::ViewPtr& container,
        const platform::ui::Color& layColor = platform::ui::Color::white());

    // A new picture and sign; a failure leaves both as they are. Of overlapping loads the last to
    // arrive wins, picture and sign together.
    void getImageCode();
    void refreshImageCodeTgrClicked(platform::ui::GestureRecognizer& recognizer);
    void gbverAction(platform::ui::Control& sender);
    // Stops the button's countdown (when the screen goes or moves on).
    void colseTimer();

    platform::ui::ImageViewPtr imageCodeImageView;
    platform::ui::TextFieldPtr imageCodeTextField;
    GBverifyButtonPtr gbverifyButton;
    // The sign of the picture on show.
    std::string signString;

    VerifyCodeBlock(std::weak_ptr<BaseViewController> screen, std::function<std::string()> mobile)
        : screen_(std::move(screen)), mobile_(std::move(mobile)) {}

  private:
    std::weak_ptr<BaseViewController> screen_;
    std::function<std::string()> mobile_;
};
using VerifyCodeBlockPtr = std::shared_ptr<VerifyCodeBlock>;
