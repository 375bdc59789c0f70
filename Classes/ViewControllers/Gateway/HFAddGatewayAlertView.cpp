/*
 * Builds two pop-up views: a form for a gateway's name and address, and a notice with a single
 * button. In the form, the region field never enters editing; its delegate method shows
 * lockationPicker instead, and the picker's handler passes the choice to regionChosen, which
 * stores it and takes the picker away. Both views report button presses through block_ as an index
 * with an empty std::any, so entered values have to be read from the view. Neither button handler
 * closes its pop-up.
 */
#include "Classes/ViewControllers/Gateway/HFAddGatewayAlertView.h"

#include <any>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {

// Also the height of the side views built in decorate, so icons and captions line up with the
// text.
constexpr double kFieldHeight = 44;

// The pop-ups' buttons: the screens' outlined style with black titles.
void styleAlertButton(const MaterialButtonPtr& button) {
    button->setTitleColor(Color::black());
    HFBaseViewController::setButtonBorderAttribute(button);
}

// An icon and a caption before the field's text; an optional grey "(可选)" after it.
void decorate(const TextFieldPtr& field, const char* icon, const char* caption, bool optional) {
    auto left = View::create({0, 0, 100, kFieldHeight});
    // A y of 12 centres the 20-point icon in the 44-point field. The caption starts at 24 and is
    // 76 wide, which fills the 100-point left view exactly; longer captions shrink to fit.
    auto image = left->add<ImageView>({0, 12, 20, 20});
    image->image = Image::named(icon);
    image->contentMode = ContentMode::ScaleAspectFit;
    auto label = left->add<Label>({24, 0, 76, kFieldHeight}, field->name + "Caption");
    label->setText(caption);
    label->font = Font::system(14);
    label->textColor = Color::black();
    label->adjustsFontSizeToFitWidth = true;
    field->leftView = left;
    field->leftViewMode = TextField::ViewMode::Always;
    if (!optional) return;
    auto right = Label::create({0, 0, 50, kFieldHeight});
    right->setText("(可选)");
    right->textColor = Color::lightGray();
    right->textAlignment = TextAlignment::Right;
    field->rightView = right;
    field->rightViewMode = TextField::ViewMode::Always;
}

}  // namespace

std::shared_ptr<HFAddGatewayAlertView> HFAddGatewayAlertView::create() {
    return make<HFAddGatewayAlertView>({0, 0, Screen::width() - 30, kHeight});
}

void HFAddGatewayAlertView::didCreate() {
    XTAlertView::didCreate();
    name = "HFAddGatewayAlertView";
    setBackgroundColor(Color::white());
    const double width = frame().width();
    // Rows are 50 points apart, the field height plus 6, so rows 0 to 3 start at 15, 65, 115 and
    // 165 and the last ends at 209. The underline sits at the field's bottom edge, inside the
    // 6-point gap.
    auto field = [&](const char* fieldName, int row, bool underline) {
        auto tf = add<TextField>({15, 15 + row * (kFieldHeight + 6), width - 30, kFieldHeight}, fieldName);
        tf->font = Font::system(14);
        if (underline) {
            auto line = add<View>({15, 15 + row * (kFieldHeight + 6) + kFieldHeight, width - 30, 0.5},
                                  std::string(fieldName) + "Line");
            line->setBackgroundColor(HFColorsHelper::colorForType(6));
        }
        return tf;
    };
    remarkNameTF = field("remarkNameTF", 0, true);
    addLocationTF = field("addLocationTF", 1, false);
    areaInfoTF = field("areaInfoTF", 2, true);
    detailLocationTF = field("detailLocationTF", 3, true);
    decorate(remarkNameTF, "TTV_dev_list_gateway_selected", "备注名：", true);
    decorate(addLocationTF, "TTV_lock_manage_address_2", "安装地址：", true);
    decorate(areaInfoTF, "HF_add_lock_WIFI_setting_red_point", "地区信息：", false);
    decorate(detailLocationTF, "HF_add_lock_WIFI_setting_red_point", "详细地址：", false);
    // Disabled, so this row takes no input; the address itself goes into the two rows below it.
    addLocationTF->setEnabled(false);
    // Only the region field gets this delegate, which lets textFieldShouldBeginEditing catch the
    // tap.
    areaInfoTF->delegate = selfAs<HFAddGatewayAlertView>();

    lockationPicker = HFLocationPickerView::create({0, 0, Screen::width(), kPickerHeight});
    lockationPicker->name = "lockationPicker";
    lockationPicker->setDefaultCode(std::nullopt);
    // The view owns the picker and the picker keeps the handler, so a strong capture would form a
    // cycle and neither would be freed.
    auto weak = weakAs<HFAddGatewayAlertView>();
    lockationPicker->setFinishSelectedHandle(
        [weak](std::optional<std::string> code, const std::string& text) {
            if (auto self = weak.lock()) self->regionChosen(code, text);
        });
    areaInfoTF->inputView = lockationPicker;

    const double buttonWidth = (width - 45) / 2;
    // Placed from the bottom: 60 points up with a height of 40 leaves 20 below. The two buttons
    // share the width left after three 15-point gaps.
    cancelButton = add<MaterialButton>({15, kHeight - 60, buttonWidth, 40}, "cancelButton");
    cancelButton->setTitle("取消");
    styleAlertButton(cancelButton);
    cancelButton->addTarget(selfAs<HFAddGatewayAlertView>(), &HFAddGatewayAlertView::cancelButtonClicked,
                            TouchUpInside);
    saveButton = add<MaterialButton>({30 + buttonWidth, kHeight - 60, buttonWidth, 40}, "saveButton");
    saveButton->setTitle("保存");
    styleAlertButton(saveButton);
    saveButton->addTarget(selfAs<HFAddGatewayAlertView>(), &HFAddGatewayAlertView::saveButtonClicked,
                          TouchUpInside);
}

void HFAddGatewayAlertView::setDefaultRemarkName(const std::string& name) {
    // Kept apart from the placeholder because placeholder text is not part of the field's text;
    // remarkName falls back on this copy.
    defaultRemarkName_ = name;
    remarkNameTF->placeholder = name;
}

std::string HFAddGatewayAlertView::remarkName() const {
    const auto& typed = remarkNameTF->text();
    // Only a completely empty field gives the default; a single space counts as typed and is
    // returned as it stands.
    return typed.empty() ? defaultRemarkName_ : typed;
}

bool HFAddGatewayAlertView::textFieldShouldBeginEditing(TextField& field) {
    if (&field != areaInfoTF.get()) return true;
    showPicker();
    // Refusing to edit keeps the keyboard away, so the region's text comes from the picker and not
    // from typing.
    return false;
}

void HFAddGatewayAlertView::showPicker() {
    // A picker that is already showing has a superview, so further taps on the field do nothing.
    if (lockationPicker->superview()) return;
    // Under the pop-up, at the foot of whatever holds it, as a keyboard would be.
    auto host = superview() ? superview() : shared_from_this();
    const double hostHeight = host->bounds().height();
    // The frame is worked out afresh at each showing from the host's current size: in a host 600
    // high, a picker 200 high would start at 400.
    lockationPicker->setFrame({0, hostHeight - kPickerHeight, host->bounds().width(), kPickerHeight});
    host->addSubview(lockationPicker);
}

// Code and text are stored together, even when the code is absent, so they describe the same
// choice. Removing the picker from its superview does not destroy it, as lockationPicker still
// holds it, and it lets showPicker put it up again.
void HFAddGatewayAlertView::regionChosen(const std::optional<std::string>& code, const std::string& text) {
    regionCode_ = code;
    earaAddress_ = text;
    areaInfoTF->setText(text);
    lockationPicker->removeFromSuperview();
}

void HFAddGatewayAlertView::saveButtonClicked(Control&) {
    // The block is copied to a local first, so it can replace block_ while it runs. No field is
    // checked before the call, so any checking belongs to the receiver.
    if (auto block = block_) block(kSaveIndex, std::any());
}

void HFAddGatewayAlertView::cancelButtonClicked(Control&) {
    if (auto block = block_) block(kCancelIndex, std::any());
}

std::shared_ptr<HFSearchGatewayFailAlertView> HFSearchGatewayFailAlertView::create() {
    return make<HFSearchGatewayFailAlertView>({0, 0, Screen::width() - 30, kHeight});
}

void HFSearchGatewayFailAlertView::didCreate() {
    XTAlertView::didCreate();
    name = "HFSearchGatewayFailAlertView";
    setBackgroundColor(Color::white());
    const double width = frame().width();
    auto title = add<Label>({15, 15, width - 30, 30}, "titleLabel");
    title->setText("搜索失败");
    title->textAlignment = TextAlignment::Center;
    title->font = FontHelper::fontWithName(kAppFontName, 17);
    auto message = add<Label>({15, 50, width - 30, 70}, "messageLabel");
    message->numberOfLines = 0;
    message->setText(kMessage);
    message->font = Font::system(14);
    // The only button, so it spans the full width between the 15-point margins.
    ensureButton = add<MaterialButton>({15, kHeight - 60, width - 30, 40}, "ensureButton");
    ensureButton->setTitle("确定");
    styleAlertButton(ensureButton);
    ensureButton->addTarget(selfAs<HFSearchGatewayFailAlertView>(),
                            &HFSearchGatewayFailAlertView::ensureButtonClicked, TouchUpInside);
}

void HFSearchGatewayFailAlertView::setActionButtonClickedBlock(ActionBlock block) {
    // This setter does more than store: the shared manager is told to dismiss first, with no
    // completion handler, and the new block is kept after that.
    XTAlertControllerManager::shareManager()->dismissFinish(nullptr);
    block_ = std::move(block);
}

void HFSearchGatewayFailAlertView::ensureButtonClicked(Control&) {
    // With one button there is nothing to tell apart, so the index is a constant 0.
    if (auto block = block_) block(0, std::any());
}
