/*
 * Lays out a title, a text field and two buttons for entering a name, and reports the outcome
 * through two replaceable callbacks. Frames are computed once in didCreate from the width given at
 * creation. Neither button closes the pop-up here, so that is left to the callbacks.
 */
#include "Classes/ViewControllers/Bind/RenameDeviceView.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

std::shared_ptr<RenameDeviceView> RenameDeviceView::create(const Rect& frame) {
    // Both dimensions must be positive, otherwise the whole frame is replaced: 300 by 0 on a
    // 320-point screen becomes 280 by 160.
    if (frame.size.width > 0 && frame.size.height > 0) return make<RenameDeviceView>(frame);
    return make<RenameDeviceView>({0, 0, Screen::width() - 40, kHeight});
}

void RenameDeviceView::didCreate() {
    BaseView::didCreate();
    name = "RenameDeviceView";
    setBackgroundColor(Color::white());
    const double width = frame().width();
    titleLabel = add<Label>({15, 15, width - 30, 30}, "titleLabel");
    titleLabel->setText(kTitle);
    titleLabel->textAlignment = TextAlignment::Center;

    renameTextField = add<TextField>({15, 55, width - 30, 40}, "renameTextField");
    // A clear 10-point view serves as the left inset of the text, away from the rounded border.
    renameTextField->leftView = View::create({0, 0, 10, renameTextField->frame().height()});
    renameTextField->leftView->setBackgroundColor(Color::clear());
    renameTextField->leftViewMode = TextField::ViewMode::Always;
    renameTextField->layer()->cornerRadius = 5;
    renameTextField->layer()->borderColor = Color::lightGray();
    renameTextField->layer()->borderWidth = 1;

    // The 45 covers three 15-point gaps. At a width of 280 each button is 117.5 wide, and the
    // second runs from 147.5 to 265.
    const double buttonWidth = (width - 45) / 2;
    auto self = selfAs<RenameDeviceView>();
    auto button = [&](const char* title, const char* buttonName, double x,
                      void (RenameDeviceView::*action)(Control&)) {
        auto b = add<MaterialButton>({x, 110, buttonWidth, 40}, buttonName);
        b->setTitle(title);
        b->setTitleColor(Color::black());
        b->setBackgroundColor(Color::clear());
        b->material.backgroundFadeColor = Color::white(1, 0.2);
        b->material.tapCircleColor = Color::white(0, 0.2);
        b->setRaised(false);
        b->addTarget(self, action, TouchUpInside);
        return b;
    };
    cancelButton = button(kCancelTitle, "cancelButton", 15, &RenameDeviceView::cancelButtonClicked);
    ensureButton =
        button(kEnsureTitle, "ensureButton", 30 + buttonWidth, &RenameDeviceView::ensureButtonClicked);
    // Comes last so that the title, field and buttons already exist when the font is applied to
    // the subviews.
    FontHelper::resetSubViewsNewFontName(kAppFontName, self);
}

void RenameDeviceView::ensureButtonClicked(Control&) {
    endEditing(true);
    const auto text = renameTextField->text();
    if (StringNull::isBlankString(text)) {
        auto window = Application::shared().keyWindow();
        AlertViewHelp().showAletrViews(kEmptyName, window ? window->rootViewController() : nullptr);
        return;
    }
    // The block is copied before the call, so it may replace the stored one without destroying the
    // function that is running.
    if (auto block = ensureBlock_) block(text);
}

void RenameDeviceView::cancelButtonClicked(Control&) {
    endEditing(true);
    if (auto block = cancelBlock_) block();
}
