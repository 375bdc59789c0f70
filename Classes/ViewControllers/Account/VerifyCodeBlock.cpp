/*
 * Runs the exchange of an image code for an SMS code. getImageCode stores a picture together with
 * its sign, and gbverAction sends the number, the typed code and that sign; success starts the
 * button's countdown, while a failure other than a lost session loads a new pair. Replies reach
 * the block through weak pointers, so one that arrives after the block is gone does nothing.
 */
#include "Classes/ViewControllers/Account/VerifyCodeBlock.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Account/GetCodeImageVCModel.h"
#include "Utils/PhoneNumberValidate.h"

using namespace platform::ui;

std::shared_ptr<VerifyCodeBlock> VerifyCodeBlock::create(const std::shared_ptr<BaseViewController>& screen,
                                                         std::function<std::string()> mobile) {
    return std::make_shared<VerifyCodeBlock>(screen, std::move(mobile));
}

const ImageViewPtr& VerifyCodeBlock::makeImageCodeImageView(const Rect& frame) {
    imageCodeImageView = ImageView::create(frame);
    imageCodeImageView->name = "imageCodeImageView";
    imageCodeImageView->contentMode = ContentMode::ScaleAspectFit;
    // Image views ignore touches by default, so without this the tap recognizer would never fire.
    imageCodeImageView->userInteractionEnabled = true;
    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    tap->addTarget(selfAs<VerifyCodeBlock>(), &VerifyCodeBlock::refreshImageCodeTgrClicked);
    imageCodeImageView->addGestureRecognizer(tap);
    return imageCodeImageView;
}

const GBverifyButtonPtr& VerifyCodeBlock::makeVerifyButton(const Rect& frame, const ViewPtr& container,
                                                           const Color& layColor) {
    gbverifyButton =
        GBverifyButton::create(frame, container, [weak = weakAs<VerifyCodeBlock>()](Control& sender) {
            if (auto self = weak.lock()) self->gbverAction(sender);
        });
    gbverifyButton->setLayColor(layColor);
    gbverifyButton->setBackgroundColor(Color::clear());
    return gbverifyButton;
}

void VerifyCodeBlock::refreshImageCodeTgrClicked(GestureRecognizer&) {
    getImageCode();
}

void VerifyCodeBlock::getImageCode() {
    GetCodeImageVCModel::create()->requestSignImageFinishBlock(
        [weak = weakAs<VerifyCodeBlock>()](platform::Result<GetCodeImageVCModel::SignImage> result) {
            auto self = weak.lock();
            if (!self || !result) return;
            // The picture is decoded before anything is changed. Bytes that are no image leave the
            // old picture and the old sign in place, still matching each other.
            auto picture = Image::fromData(result->image);
            if (!picture) return;
            if (self->imageCodeImageView) self->imageCodeImageView->image = picture;
            self->signString = result->sign;
        });
}

void VerifyCodeBlock::gbverAction(Control&) {
    auto screen = screen_.lock();
    if (!screen) return;
    // The number is asked for at the tap, so an edit made after the block was created counts.
    const auto mobile = mobile_ ? mobile_() : std::string();
    const auto imageCode = imageCodeTextField ? imageCodeTextField->text() : std::string();
    // The first failing check decides, so an invalid number with an empty image code shows the
    // message about the number alone.
    const char* refusal = !PhoneNumberValidate::validateMobile(mobile) ? "请输入有效手机号码"
                          : imageCode.empty()                          ? "请填写动态码"
                                                                       : nullptr;
    if (refusal) {
        AlertViewHelp().showAletrViews(refusal, screen);
        return;
    }
    // The reply handler uses the button without a check of its own, so a block that has none stops
    // before the request.
    if (!gbverifyButton) return;
    screen->showHUB();
    GetCodeImageVCModel::create()->requestSMSwith(
        mobile, imageCode, signString, [weak = weakAs<VerifyCodeBlock>()](platform::Status sent) {
            auto self = weak.lock();
            auto screen = self ? self->screen_.lock() : nullptr;
            if (!screen) return;
            screen->hideHUB();
            if (sent) {
                self->gbverifyButton->startGetMessage();
                return;
            }
            // A lost session ends here, with neither a message nor a new picture from this block.
            if (service::sessionLost(sent.error())) return;
            // An error of another type gives null here and shows no message, but the picture is
            // still renewed below.
            auto error = std::dynamic_pointer_cast<const NetWorkRemindResult>(sent.error());
            // The model has shown the server's refusal already; an unanswered request shows nothing.
            if (error && !GetCodeImageVCModel::showsFailure(*error) && !platform::quiet(error))
                AlertViewHelp().showAletrViews(error->message, screen);
            // Runs after silent failures too, so the next try starts with a new picture and sign.
            self->getImageCode();
        });
}

void VerifyCodeBlock::colseTimer() {
    if (gbverifyButton) gbverifyButton->colseTimer();
}
