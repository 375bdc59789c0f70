/*
 * Guards the older add-lock flow with a clock check. The button fetches the service's time, and
 * the answer leads to one of three ends: a dialog when the request failed, an alert when the
 * clocks differ too much, or the progress screen. The busy indicator spans the request and is
 * taken down before any of them.
 */
#include "Classes/ViewControllers/Bind/AddLockerVC.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Utils/Loggers/DDLoggerHelper.h"

using namespace platform::ui;

void AddLockerVC::viewDidLoad() {
    AddLockerBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    // No system back button: the own bar has its own.
    navigationItem.leftBarButtonItems = {BarButtonItem::withView(View::create())};
    addOwnBar();
    hintLabel = view()->add<Label>({20, kBarHeight + 100, Screen::width() - 40, 60}, "hintLabel");
    hintLabel->setText("请确认门锁已通电，并将手机靠近门锁");
    hintLabel->textAlignment = TextAlignment::Center;
    hintLabel->numberOfLines = 0;
    hintLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    startAddLockerButton =
        addFlowButton(kStartTitle, "startAddLockerButton", &AddLockerVC::startAddLockerButtonClicked);
    vcModel = AddLockerVCModel::create();
    vcModel->setCurrentViewController(shared_from_this());
}

void AddLockerVC::viewDidAppear(bool animated) {
    AddLockerBaseViewController::viewDidAppear(animated);
    // The pan-back setting exists only on BaseNavigationController, so under another navigation
    // controller, or none, it is skipped.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(true);
    thinBottomLine();
}

void AddLockerVC::startAddLockerButtonClicked(Control&) {
    showHUB();
    vcModel->getServerTimeWithfinishBlock(
        [weak = weakAs<AddLockerVC>()](platform::Result<std::int64_t> serverMillis) {
            if (auto self = weak.lock()) self->serverTimeAnswered(serverMillis);
        });
}

void AddLockerVC::serverTimeAnswered(const platform::Result<std::int64_t>& serverMillis) {
    hideHUB();
    if (!serverMillis) {
        showDialog(kTimeFailed);
        return;
    }
    if (!clockAgrees(*serverMillis, platform::phone_clock::nowSeconds())) {
        showUIAlertFor(serverTimeTitle(*serverMillis), kClockOffMessage);
        return;
    }
    DDLoggerHelper::logDebug(kStartLogLine);
    auto nav = navigationController();
    // The screen is made by its class name, which can yield none; without it or a navigation
    // controller nothing is pushed.
    if (auto progress = ScreenMakers::make(kProgressClass); nav && progress) nav->push(progress, true);
}

// Both bounds are exclusive. For 1000900 ms the server time is 1000 s, so a phone at 1299.5 s
// passes and one at 1300 s is refused.
bool AddLockerVC::clockAgrees(std::int64_t serverMillis, double phoneSeconds) {
    const auto server = static_cast<double>(serverMillis / 1000);
    return server - kClockTolerance < phoneSeconds && phoneSeconds < server + kClockTolerance;
}

// Dividing and multiplying by 1000 drops the milliseconds (1000900 becomes 1000000), so the title
// shows the same whole second that clockAgrees compared.
std::string AddLockerVC::serverTimeTitle(std::int64_t serverMillis) {
    return kServerTimeTitle + platform::date::format(platform::date::fromMillis(serverMillis / 1000 * 1000),
                                                     "yyyy-MM-dd HH:mm:ss");
}
