/*
 * Lays out a pop-up for naming a lock: a title, a text field with an icon and caption inside it,
 * and two buttons. Both buttons answer through one block, with 0 and no text for cancel, or 1 and
 * the field's text for confirm.
 */
#include "Classes/ViewControllers/Bind/HFLockerRenameView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

std::shared_ptr<HFLockerRenameView> HFLockerRenameView::create() {
    return make<HFLockerRenameView>({0, 0, Screen::width() - 30, kHeight});
}

void HFLockerRenameView::didCreate() {
    XTAlertView::didCreate();
    name = "HFLockerRenameView";
    setBackgroundColor(Color::white());
    const double width = frame().width();
    titleLabel = add<Label>({15, 15, width - 30, 30}, "titleLabel");
    titleLabel->setText("门锁备注名");
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);

    renameTF = add<TextField>({15, 60, width - 30, 35}, "renameTF");
    renameTF->font = Font::system(14);
    auto left = View::create({0, 0, 150, 35});
    auto icon = left->add<ImageView>({0, 7, 15, 20}, "commentIcon");
    icon->image = Image::named("HF_locker_comment_icon");
    icon->contentMode = ContentMode::ScaleAspectFit;
    auto caption = left->add<Label>({20, 0, 130, 35}, "captionLabel");
    caption->setText(kFieldCaption);
    caption->font = Font::system(14);
    caption->textColor = Color::black();
    caption->textAlignment = TextAlignment::Left;
    renameTF->leftView = left;
    renameTF->leftViewMode = TextField::ViewMode::Always;

    // The line starts at 95, where the field ends (60 + 35), and so serves as its underline.
    lineVIew = add<View>({15, 95, width - 30, lineVIewHeightConstraint}, "lineVIew");
    lineVIew->setBackgroundColor(HFColorsHelper::colorForType(6));

    // Three gaps of 15 are taken off before halving. On a 375-point screen the pop-up is 345 wide
    // and each button 150: one from 15 to 165, the other from 180 to 330.
    const double buttonWidth = (width - 45) / 2;
    auto button = [&](const char* title, const char* buttonName, double x,
                      void (HFLockerRenameView::*action)(Control&)) {
        auto b = add<MaterialButton>({x, 122, buttonWidth, 40}, buttonName);
        b->setTitle(title);
        b->setTitleColor(Color::black());
        HFBaseViewController::setButtonBorderAttribute(b);
        b->addTarget(selfAs<HFLockerRenameView>(), action, TouchUpInside);
        return b;
    };
    cancelButton = button("取消", "cancelButton", 15, &HFLockerRenameView::cancelButtonClicked);
    ensureButton = button("确定", "ensureButton", 30 + buttonWidth, &HFLockerRenameView::ensureButtonClicked);
}

// Replaces whatever is in the field. As the placeholder, the name shows again once the user clears
// the text.
void HFLockerRenameView::setLockDefaultName(const std::string& name) {
    lockDefaultName_ = name;
    renameTF->setText(name);
    renameTF->placeholder = name;
}

void HFLockerRenameView::cancelButtonClicked(Control&) {
    // Calls a copy, so the block stays alive while it runs even if block_ is changed meanwhile.
    if (auto block = block_) block(0, std::nullopt);
}

void HFLockerRenameView::ensureButtonClicked(Control&) {
    // The text is passed as it stands: a cleared field gives an empty text, not the default name.
    if (auto block = block_) block(1, renameTF->text());
}
