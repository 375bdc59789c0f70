/*
 * Builds the version screen in code once its view loads and answers the taps on it. The navigation
 * bar is made first, then the label and the button; the label's gesture and the button's target
 * lead back into this class's handlers. Those handlers only open another screen, start the version
 * check or pop this one, so the screen keeps no state beyond its two controls.
 */
#include "Classes/ViewControllers/Account/AboutViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Version/UpToNewVersionHelp.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Gestures.h"

using namespace platform::ui;

void AboutViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    createNavBarWith(
        {.title = kTitle, .image = "HF_back_button_icon", .center = false, .unlessNavigationBar = true});
    createViews();
}

void AboutViewController::createViews() {
    const double width = Screen::width();
    versionLabel = view()->add<Label>({20, 140, width - 40, 40}, "versionLabel");
    versionLabel->textAlignment = TextAlignment::Center;
    versionLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    // Version "2.1" with build "35" reads "版本：2.1.35".
    versionLabel->setText("版本：" + platform::Bundle::infoValue("CFBundleShortVersionString") + "." +
                          platform::Bundle::infoValue("CFBundleVersion"));
    // As in UIKit, a label ignores touches by default; without this the gesture below would not
    // fire.
    versionLabel->userInteractionEnabled = true;
    // The label keeps the recognizer and its block, so a strong capture of the screen would form a
    // cycle that keeps it alive.
    auto tap = GestureRecognizer::make<TapGestureRecognizer>(
        [weak = weakAs<AboutViewController>()](GestureRecognizer&) {
            if (auto self = weak.lock()) self->showUnlockHistoryList();
        });
    tap->numberOfTapsRequired = kCountersTaps;
    versionLabel->addGestureRecognizer(tap);

    checkUpdataButton = view()->add<Button>({(width - 160) / 2, 200, 160, 40}, "checkUpdataButton");
    checkUpdataButton->setTitle("检查更新");
    checkUpdataButton->setTitleColor(Color::darkGray());
    checkUpdataButton->layer()->borderColor = Color::gray();
    checkUpdataButton->layer()->borderWidth = 1;
    checkUpdataButton->layer()->cornerRadius = 3;
    // The button is made in each build and merely hidden, so `checkUpdataButton` is set either
    // way.
    checkUpdataButton->setHidden(platform::Bundle::isProductionBuild());
    checkUpdataButton->addTarget(selfAs<AboutViewController>(), &AboutViewController::checkUpdataAction,
                                 TouchUpInside);
}

void AboutViewController::showUnlockHistoryList() {
    auto counters = ScreenMakers::make("BLTCUnlockCountTestVC");
    // The screen is made by its name; without it or a navigation controller the taps do nothing.
    if (auto nav = navigationController(); nav && counters) nav->push(counters, true);
}

void AboutViewController::checkUpdataAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID("050501");
    UpToNewVersionHelp::create()->updateToNewVersion();
}

void AboutViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void AboutViewController::buttonClicked(Control& sender) {
    leftBarAction(sender);
}
