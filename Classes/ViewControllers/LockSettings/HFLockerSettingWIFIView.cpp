/*
 * Lays out a pop-up that takes a Wi-Fi password and hands what was typed to one stored action
 * block. didCreate adds the labels, the field and the buttons first, because resetInputTF and
 * resetButton then dress those same controls. Both buttons end in block_, which takes an index and
 * an optional text; a block in the base class's form is wrapped into that shape when it is set, so
 * the click handlers know one form only.
 */
#include "Classes/ViewControllers/LockSettings/HFLockerSettingWIFIView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"

using namespace platform::ui;

std::shared_ptr<HFLockerSettingWIFIView> HFLockerSettingWIFIView::create() {
    return make<HFLockerSettingWIFIView>({0, 0, Screen::width() - 30, kHeight});
}

void HFLockerSettingWIFIView::didCreate() {
    XTAlertView::didCreate();
    name = "HFLockerSettingWIFIView";
    const double width = frame().width();
    titleLabel = add<Label>({15, 15, width - 30, 30}, "titleLabel");
    titleLabel->setText(kTitle);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    messageLabel = add<Label>({15, 50, width - 30, 25}, "messageLabel");
    messageLabel->textAlignment = TextAlignment::Center;
    messageLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    wifiPasswordTF = add<TextField>({15, 85, width - 30, 35}, "wifiPasswordTF");
    const double buttonWidth = (width - 45) / 2;
    // The buttons share one row. With a width of 345, buttonWidth is (345 - 45) / 2 = 150, so they
    // span 15 to 165 and 180 to 330, leaving 15 points at either side and between them.
    auto button = [&](const char* title, const char* buttonName, double x,
                      void (HFLockerSettingWIFIView::*action)(Control&)) {
        auto b = add<MaterialButton>({x, 140, buttonWidth, 40}, buttonName);
        b->setTitle(title);
        b->setTitleColor(Color::black());
        b->addTarget(selfAs<HFLockerSettingWIFIView>(), action, TouchUpInside);
        return b;
    };
    cancelButton = button("取消", "cancelButton", 15, &HFLockerSettingWIFIView::cancelButtonClicked);
    ensureButton =
        button("确定", "ensureButton", 30 + buttonWidth, &HFLockerSettingWIFIView::ensureButtonClicked);
    resetInputTF();
    resetButton();
}

void HFLockerSettingWIFIView::resetInputTF() {
    // The field starts hidden; the eye button added below flips this same flag.
    wifiPasswordTF->secureTextEntry = true;
    auto left = View::create({0, 0, 60, 35});
    left->setBackgroundColor(Color::clear());
    auto icon = left->add<ImageView>({0, 7, 15, 20}, "passwordIcon");
    icon->image = Image::named("HF_locker_comment_icon");
    icon->contentMode = ContentMode::Center;
    auto caption = left->add<Label>({20, 0, 45, 35}, "passwordCaption");
    caption->setText("密码：");
    caption->textAlignment = TextAlignment::Left;
    caption->textColor = Color::black();
    caption->font = FontHelper::fontWithName(kAppFontName, 11);
    wifiPasswordTF->leftView = left;
    wifiPasswordTF->leftViewMode = TextField::ViewMode::Always;
    wifiPasswordTF->placeholder = kPlaceholder;
    wifiPasswordTF->font = FontHelper::fontWithName(kAppFontName, 11);
    auto eye = Button::create(Button::Type::Custom, {0, 0, 45, 35});
    eye->name = "secureTextEntryButton";
    eye->setImage(Image::named("HF_delete_Eye"));
    eye->addTarget(selfAs<HFLockerSettingWIFIView>(), &HFLockerSettingWIFIView::secureTextEntryButtonClicked,
                   TouchUpInside);
    wifiPasswordTF->rightView = eye;
    wifiPasswordTF->rightViewMode = TextField::ViewMode::Always;
}

void HFLockerSettingWIFIView::resetButton() {
    for (const auto& button : {cancelButton, ensureButton})
        HFBaseViewController::setButtonBorderAttribute(button);
}

void HFLockerSettingWIFIView::setWifiDefaultName(const std::string& name) {
    wifiDefaultName_ = name;
    messageLabel->setText(name);
}

void HFLockerSettingWIFIView::setActionButtonClickedBlock(XTAlertView::ActionBlock block) {
    // An empty block must not be wrapped: the lambda below would make block_ non-empty, and a tap
    // would then throw std::bad_function_call.
    if (!block) {
        block_ = nullptr;
        return;
    }
    // Confirming passes a std::any that holds a std::string, even for an empty field; cancelling
    // passes one without a value, so a receiver has to check has_value() before casting.
    block_ = [block](long index, const std::optional<std::string>& text) {
        block(index, text ? std::any(*text) : std::any());
    };
}

void HFLockerSettingWIFIView::cancelButtonClicked(Control&) {
    // Calls a copy, so a block that replaces or clears block_ while it runs does not destroy the
    // function being executed.
    if (auto block = block_) block(kCancelIndex, std::nullopt);
}

void HFLockerSettingWIFIView::ensureButtonClicked(Control&) {
    if (auto block = block_) block(kEnsureIndex, wifiPasswordTF->text());
}

void HFLockerSettingWIFIView::secureTextEntryButtonClicked(Control&) {
    wifiPasswordTF->secureTextEntry = !wifiPasswordTF->secureTextEntry;
}
