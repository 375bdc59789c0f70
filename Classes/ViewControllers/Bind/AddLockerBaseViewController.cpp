/*
 * Gives the screens of the add-locker flow their ways out and their common look. Leaving means one
 * step back, a jump to a named screen further down the stack, or a jump to the main screen, which
 * may first be put to the user as a question. The bar and its bottom line are built by addOwnBar,
 * and the line's height is shared with thinBottomLine.
 */
#include "Classes/ViewControllers/Bind/AddLockerBaseViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Platform/UIKit/DrawerController.h"

using namespace platform::ui;

void AddLockerBaseViewController::popToMainViewController() {
    if (auto nav = navigationController()) {
        for (const auto& screen : nav->viewControllers()) {
            if (!std::dynamic_pointer_cast<DrawerController>(screen)) continue;
            nav->popTo(screen, true);
            // Returning at once matters: popTo changes the stack whose screens are being walked.
            return;
        }
    }
    // Reached when the stack holds no drawer. The main list is then looked for by class name, and
    // failing that the root is shown.
    popToFirstOf({kMainListClass});
}

void AddLockerBaseViewController::askToLeave(std::function<void()> leave) {
    presentAlertWhenPossible(kLeaveQuestion, "", {"否", "是"}, -1, [leave](int button) {
        // Buttons count from 0 in the order given, so 1 is "是"; "否" does nothing. An empty
        // function is allowed.
        if (button == 1 && leave) leave();
    });
}

bool AddLockerBaseViewController::isTopOfStack() const {
    // Without a navigation controller the answer is false.
    auto nav = navigationController();
    return nav && nav->topViewController().get() == this;
}

void AddLockerBaseViewController::popToFirstOf(std::initializer_list<const char*> classes) {
    auto nav = navigationController();
    if (!nav) return;
    // The order of the names decides, not the position in the stack: with {A, B} and both screens
    // present, A is chosen even if B is nearer the top.
    for (const char* target : classes) {
        for (const auto& screen : nav->viewControllers()) {
            if (screen->className() != target) continue;
            nav->popTo(screen, true);
            return;
        }
    }
    nav->popToRoot(true);
}

void AddLockerBaseViewController::backButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void AddLockerBaseViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void AddLockerBaseViewController::styleButton(MaterialButton& button) {
    button.layer()->borderColor = Color::black();
    button.layer()->borderWidth = 1;
    button.setBackgroundColor(Color::clear());
    button.material.backgroundFadeColor = Color::white(1, 0.2);
    button.material.tapCircleColor = Color::white(0, 0.2);
    button.setRaised(false);
}

void AddLockerBaseViewController::addOwnBar() {
    const double width = Screen::width();
    navigationBarView = view()->add<View>({0, 0, width, kBarHeight}, "navigationBarView");
    navigationBarView->setBackgroundColor(Color::white());
    backButton = navigationBarView->add<Button>({5, 20, 60, 44}, "back");
    backButton->setImage(Image::named(kBackImage));
    backButton->addTarget(selfAs<AddLockerBaseViewController>(),
                          &AddLockerBaseViewController::backButtonClicked, TouchUpInside);
    // The 70 kept free on both sides centres the title on the screen and clears the back button,
    // which ends at x = 65.
    titleLabel = navigationBarView->add<Label>({70, 20, width - 140, 44}, "titleLabel");
    titleLabel->setText(kTitle);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    navigationBottomLineView = view()->add<ImageView>({0, kBarHeight, width, BottomLineViewHeightConstant},
                                                      "navigationBottomLineView");
    navigationBottomLineView->setBackgroundColor(Color::lightGray());
    // When the navigation controller's own bar is showing, it gets the same title and back image.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        setTitle(kTitle);
        createLeftNavBarButton(kBackImage, "");
    }
}

void AddLockerBaseViewController::thinBottomLine() {
    // Works before or after addOwnBar: the stored height is used when the line is built later, and
    // a line already there is resized below.
    BottomLineViewHeightConstant = 0.5;
    if (!navigationBottomLineView) return;
    Rect line = navigationBottomLineView->frame();
    line.size.height = BottomLineViewHeightConstant;
    navigationBottomLineView->setFrame(line);
}

MaterialButtonPtr AddLockerBaseViewController::makeFlowButton(const std::string& title,
                                                              const std::string& name, double bottom) {
    const double width = Screen::width();
    // `bottom` runs from the screen's lower edge to the button's top, not to its underside. On a
    // screen 568 high, 100 puts the top at 468 and the underside at 512, leaving 56 free; a value
    // below 44 would push part of the button off the screen.
    auto button = view()->add<MaterialButton>({40, Screen::height() - bottom, width - 80, 44}, name);
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
    styleButton(*button);
    return button;
}
