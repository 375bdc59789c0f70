/*
 * Gives the screens their shared behaviour: alerts, busy indicator, request bookkeeping, drawn top
 * bars, SMS and navigation. Alerts take the longest path: a request becomes a QueuedAlert, waits
 * in a screen's alertQueue_ until canPresentViewController agrees, is shown, and on closing tells
 * its callers and lets waiting screens try. The list of alerts asked for and the list of waiting
 * screens are shared by all screens, which lets equal requests join and alerts move between
 * screens. viewDidAppear opens the way for alerts and viewWillDisappear closes it, so subclasses
 * must call the base versions.
 */
#include "Classes/Core/Screens/BaseViewController.h"

#include <algorithm>
#include <utility>

#include "Classes/Core/Network/ModelRequest.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/SmsPasswordHelper.h"

using namespace platform::ui;

namespace {

// Compared with className() when popping and passed to ScreenMakers when building, so the text
// must stay equal to the name used in both places.
constexpr const char* kLockListClass = "HFLockerListViewCtr";
constexpr int kStatusBarLightContent = 1;

// A bar button that shows an image on clear.
void showImage(Button& button, const std::string& imageName, const EdgeInsets& imageInsets) {
    button.setBackgroundColor(Color::clear());
    button.setImage(Image::named(imageName));
    button.imageEdgeInsets = imageInsets;
}

// The label is 120 points wide and centred on the screen: at a width of 320 it starts at x = 100.
void addBarTitle(const ViewPtr& bar, const std::string& text, double fontSize, const Color& color) {
    auto label = bar->add<Label>({(Screen::width() - 120) / 2, 22, 120, 40});
    label->setText(text);
    label->textAlignment = TextAlignment::Center;
    label->font = FontHelper::fontWithName(kAppFontName, fontSize);
    label->textColor = color;
}

}  // namespace

BaseViewController::~BaseViewController() {
    // Comes first, while the members are still alive, because cancelling runs the callers'
    // completions.
    cancelAllRequest();
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    requestUrls_.clear();
    xtHud_.reset();
    // Alerts that never found a moment to show still owe their callers the callback, unless the
    // application has ended: then nobody is owed anything, and nothing of it may act.
    auto queued = std::move(alertQueue_);
    if (!platform::RunLoop::main().applicationRunning()) return;
    // Index 0 is the first button, so a caller hears the same as if that button had been pressed.
    for (auto& alert : queued) alert->close(0);
}

// --- Life cycle

void BaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(232 / 255.0, 232 / 255.0, 232 / 255.0));
    FontHelper::resetSubViewsNewFontName(kAppFontName, view());
    // From here on the notification runs closeVC on this screen even when it is covered by others;
    // the destructor ends the subscription.
    observe(kCloseViewControllerNotification, &BaseViewController::closeVC);
}

void BaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Application::shared().statusBarStyle = kStatusBarLightContent;
}

void BaseViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    StatisticsHelper::recordPageviewStartWithName(className() + " viewDidAppear");
    setPanBackGesture(true);
    // Must be set before presentQueuedAlert, which shows nothing while the flag is off. Alerts
    // asked for before the screen appeared come up here.
    canShowDialog_ = true;
    presentQueuedAlert();
}

void BaseViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (isViewLoaded()) view()->endEditing(true);
    setPanBackGesture(false);
    hideHUB();
    // Alerts asked for from now on stay in the queue until the screen appears again or they are
    // handed to another one.
    canShowDialog_ = false;
}

void BaseViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    StatisticsHelper::recordPageviewEndWithName(className() + " viewDidDisappear");
}

// The gesture belongs to the navigation controller and is shared by its stack, so each screen sets
// it as it comes and goes. Under any other kind of navigation controller this does nothing.
void BaseViewController::setPanBackGesture(bool enable) {
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(enable);
}

// --- Hooks and editing

void BaseViewController::leftBarAction(Control&) {}
void BaseViewController::rigthBarAction(Control&) {}
void BaseViewController::buttonClicked(Control&) {}

void BaseViewController::touchesBegan(const Touches&) {
    if (isViewLoaded()) view()->endEditing(true);
}

void BaseViewController::endEditingGesture(GestureRecognizer&) {
    if (isViewLoaded()) view()->endEditing(true);
}

// --- Requests

void BaseViewController::addRequestUrl(const std::optional<std::string>& url) {
    // Each URL is held once, however many requests use it, so a single removeRequestUrl forgets
    // it.
    if (!url || std::find(requestUrls_.begin(), requestUrls_.end(), *url) != requestUrls_.end()) return;
    requestUrls_.push_back(*url);
}

void BaseViewController::removeRequestUrl(const std::optional<std::string>& url) {
    if (!url) return;
    requestUrls_.erase(std::remove(requestUrls_.begin(), requestUrls_.end(), *url), requestUrls_.end());
}

void BaseViewController::cancelAllRequest() {
    // Cancelling answers the callers at once, and their completions may forget URLs: work on a copy.
    auto urls = std::move(requestUrls_);
    requestUrls_.clear();
    if (urls.empty()) return;
    auto helper = LKNetworkManagerHelper::shareHelper();
    for (auto& url : urls) helper->cancelRequestForBaseUrl(url, requestOwner());
}

// --- Busy indicator

void BaseViewController::showHUB() {
    // A running indicator is kept, so calls do not nest: after two calls to showHUB one hideHUB
    // takes it down.
    if (xtHud_ || !isViewLoaded() || !isViewInWindow()) return;
    xtHud_ = XTDialogHelper::showCustomHUDBaseView(view());
}

void BaseViewController::showHUBWithBaseView(const ViewPtr& baseView) {
    // Asking again for the same view leaves the indicator running; a different view replaces it.
    if (xtHud_ && xtHud_->baseView() == baseView) return;
    hideHUB();
    // Without a view nothing is shown, and nothing is held.
    if (baseView) xtHud_ = XTDialogHelper::showCustomHUDBaseView(baseView);
}

void BaseViewController::hideHUB() {
    if (xtHud_) xtHud_->hideHUD();
    xtHud_.reset();
}

// --- Bottom message

void BaseViewController::showBottomMessage(const std::string& text, double delay) {
    hideHUB();
    showBottomMessage(text, delay, nullptr);
}

void BaseViewController::showBottomMessage(const std::string& text, double, std::function<void()> finish) {
    XTDialogHelper::showDarkBottomMessage(text, std::move(finish));
}

// --- Dialogs and alerts

void BaseViewController::showDialog(const std::string& message) {
    // This short form takes the busy indicator down; the forms with a delay leave it up.
    hideHUB();
    showDialog(message, kDialogForever, nullptr);
}

void BaseViewController::showDialog(const std::string& message, double delay) {
    showDialog(message, delay, nullptr);
}

void BaseViewController::showDialog(const std::string& message, double delay, std::function<void()> finish) {
    showDialogTitle("", message, delay, std::move(finish));
}

void BaseViewController::showDialogTitle(const std::string& title, const std::string& message, double delay,
                                         std::function<void()> finish) {
    // Dialogs wait for the user: a delay of 2 is raised to 10000000 seconds, while a negative one
    // passes through and sets no timer.
    if (delay >= 0 && delay < kDialogForever) delay = kDialogForever;
    showUIAlertFor(title, message, delay, std::move(finish));
}

void BaseViewController::showUIAlertFor(const std::string& title, const std::string& message) {
    showUIAlertFor(title, message, -1, nullptr);
}

void BaseViewController::showUIAlertFor(const std::string& title, const std::string& message, double delay,
                                        std::function<void()> delayBlock) {
    // AlertController stands for a class the system has had since iOS 8. Older systems take this
    // path, which bypasses the queue and the joining of equal alerts.
    if (Device::systemVersionNumber() < 8.0) {
        AlertViewHelp::showOlderAlert(title, message, delay, std::move(delayBlock));
        return;
    }
    // The block runs once for this request, whether the button or the timer closes the alert, so
    // the index is dropped.
    presentAlertWhenPossible(title, message, {AlertViewHelp::kButton}, delay,
                             [delayBlock = std::move(delayBlock)](int) {
                                 if (delayBlock) delayBlock();
                             });
}

// One moment, one alert: the same alert asked for again while it shows (a check repeated by the next
// step of the same attempt) is not queued to show once more after it; one still waiting is asked for
// anew, here and now, rather than at its old screen's next appearance.
void BaseViewController::presentAlertWhenPossible(const std::string& title, const std::string& message,
                                                  const std::vector<std::string>& buttons, double delay,
                                                  std::function<void(int)> pressed) {
    auto& asked = alerts().asked;
    // The list holds alerts weakly, so entries of finished ones are swept out at each request.
    std::erase_if(asked, [](const std::weak_ptr<QueuedAlert>& alert) { return alert.expired(); });
    std::shared_ptr<QueuedAlert> alert;
    for (const auto& weak : asked) {
        auto same = weak.lock();
        if (same && same->open() && same->title == title && same->message == message &&
            same->buttons == buttons)
            alert = std::move(same);
    }
    // The new caller joins the alert on screen and hears the same button. The delay it asked for
    // is ignored, since the timer of the showing alert is already set.
    if (alert && alert->showing) {
        if (pressed) alert->pressed.push_back(std::move(pressed));
        return;
    }
    if (alert) {
        // Taken out of whichever queue holds it, so that an alert waits in one place only. The
        // callbacks it has gathered stay with it, and earlier callers are answered too.
        for (const auto& weak : alerts().waitingScreens)
            if (auto screen = weak.lock()) std::erase(screen->alertQueue_, alert);
    } else {
        alert = std::make_shared<QueuedAlert>();
        std::tie(alert->title, alert->message, alert->buttons) = std::tie(title, message, buttons);
        asked.push_back(alert);
    }
    // For an alert that was still waiting, the latest request decides the delay.
    alert->delay = delay;
    if (pressed) alert->pressed.push_back(std::move(pressed));
    // Queued at the back even if it could be shown now, so older alerts of this screen keep their
    // turn. If the screen cannot present, the next call just leaves it waiting.
    queueAlert(std::move(alert));
    presentQueuedAlert();
}

BaseViewController::Alerts& BaseViewController::alerts() {
    return *platform::Registry::shared<Alerts>();
}

// Tells whether an equal request may join this alert. One marked as showing whose controller is
// gone or no longer presented counts as finished, so the same text can be shown anew.
bool BaseViewController::QueuedAlert::open() const {
    if (closed) return false;
    if (!showing) return true;  // held by a screen's queue
    auto alert = shownAs.lock();
    return alert && alert->presentingViewController();
}

void BaseViewController::QueuedAlert::close(int index) {
    if (closed) return;
    // Set before the callbacks run, and the callbacks are moved out first: one that asks for the
    // same alert again gets a new alert, and a second close does nothing.
    closed = true;
    for (auto& callback : std::exchange(pressed, {})) callback(index);
}

void BaseViewController::queueAlert(std::shared_ptr<QueuedAlert> alert) {
    // A screen enters the shared list when its queue stops being empty; presentWaitingAlerts
    // removes it once the queue is empty again.
    if (alertQueue_.empty()) alerts().waitingScreens.push_back(weakAs<BaseViewController>());
    alertQueue_.push_back(std::move(alert));
}

void BaseViewController::handQueuedAlertsTo(BaseViewController& other) {
    if (&other == this) return;
    // The alerts keep their order and line up behind those the other screen already holds.
    auto queued = std::move(alertQueue_);
    alertQueue_.clear();
    for (auto& alert : queued) other.queueAlert(std::move(alert));
    other.presentQueuedAlert();
}

// Moves the alerts of a root that is being replaced to the heir, both those on screen and those
// waiting in the queues of its screens. Without this they would vanish with the old root, or their
// callers would be answered without the user having seen them.
void BaseViewController::handAlertsOver(const ViewControllerPtr& oldRoot, BaseViewController& heir) {
    if (!oldRoot) return;
    // The root a controller is shown under: up through its containers and presenters.
    const auto rootOf = [](ViewControllerPtr vc) {
        while (vc) {
            auto above = vc->parentViewController();
            if (!above) above = vc->presentingViewController();
            if (!above) break;
            vc = std::move(above);
        }
        return vc;
    };
    // Alerts on screen are collected before waiting ones, so the heir shows them again in that
    // order, after what its own queue already holds.
    std::vector<std::shared_ptr<QueuedAlert>> moving;
    for (const auto& weak : alerts().asked) {
        auto alert = weak.lock();
        auto shown = alert && alert->showing && !alert->closed ? alert->shownAs.lock() : nullptr;
        // Alerts under another root, such as one in a different window, stay where they are.
        if (!shown || rootOf(shown) != oldRoot) continue;
        // Taken down without a button: its callers hear the one pressed where it shows again.
        alert->showing = false;
        // The state goes back to waiting before the dismissal, so open() treats the alert as
        // queued and an equal request can still join it.
        alert->shownAs.reset();
        shown->dismiss(false);
        moving.push_back(std::move(alert));
    }
    for (const auto& weak : alerts().waitingScreens) {
        auto screen = weak.lock();
        // The heir's own queue stays in place; collecting it would only put its alerts behind the
        // moved ones.
        if (!screen || screen.get() == &heir || rootOf(screen) != oldRoot) continue;
        for (auto& alert : std::exchange(screen->alertQueue_, {})) moving.push_back(std::move(alert));
    }
    for (auto& alert : moving) heir.queueAlert(std::move(alert));
    heir.presentQueuedAlert();
}

void BaseViewController::presentWaitingAlerts(const std::shared_ptr<BaseViewController>& closing) {
    // The screen whose alert just closed goes first, so its own next alert comes before those of
    // other screens.
    if (closing) closing->presentQueuedAlert();
    auto& screens = alerts().waitingScreens;
    std::erase_if(screens, [](const std::weak_ptr<BaseViewController>& weak) {
        auto screen = weak.lock();
        return !screen || screen->alertQueue_.empty();
    });
    // Works on a copy, because presenting may lead to new alerts that change the shared list
    // during the loop.
    for (const auto& weak : std::vector(screens))
        if (auto screen = weak.lock()) screen->presentQueuedAlert();
}

void BaseViewController::presentQueuedAlert() {
    // A refused alert stays at the front of the queue. It is tried again when the screen appears,
    // when another alert is asked for here, or when a queued alert closes on some screen.
    if (alertQueue_.empty() || !canPresentViewController()) return;
    auto item = std::move(alertQueue_.front());
    alertQueue_.pop_front();

    // Held by the buttons' handlers and the timer; whichever closes the alert first tells the callers.
    struct Shown {
        std::shared_ptr<QueuedAlert> item;
        platform::RunLoop::TimerId timer = 0;
    };
    auto shown = std::make_shared<Shown>();
    shown->item = item;
    auto weak = weakAs<BaseViewController>();
    // The order matters: the timer is stopped, the callers are told, and only then do waiting
    // alerts get their turn. The screen is held weakly, so the callers are answered even if it has
    // gone.
    auto finish = [shown, weak](int index) {
        if (shown->item->closed) return;
        if (shown->timer) platform::RunLoop::main().cancel(shown->timer);
        shown->timer = 0;
        shown->item->close(index);
        presentWaitingAlerts(weak.lock());
    };

    auto alert = AlertController::create(item->title, item->message, AlertController::Style::Alert);
    for (std::size_t i = 0; i < item->buttons.size(); ++i)
        alert->addAction(AlertAction::make(item->buttons[i], AlertAction::Style::Default,
                                           [finish, i](AlertAction&) { finish(static_cast<int>(i)); }));
    // Marked before present, so an equal request made during the presentation joins this alert
    // instead of queueing a second one.
    item->showing = true;
    // Must be weak: the alert's button handlers hold the item, and a strong pointer back would
    // keep both alive for ever.
    item->shownAs = alert;
    present(alert, true);
    if (item->delay > 0) {
        std::weak_ptr<AlertController> weakAlert = alert;
        shown->timer = platform::RunLoop::main().postAfter(item->delay, [weakAlert, shown, finish] {
            shown->timer = 0;
            auto a = weakAlert.lock();
            // A button may have closed the alert, or handAlertsOver may have taken its controller
            // down. In the second case the alert gets a new timer where it shows again, and this
            // one must not answer its callers.
            if (!a || shown->item->closed || !a->presentingViewController()) return;
            // finish waits for the end of the dismissal, since until then canPresentViewController
            // would refuse the next alert. A timeout counts as the first button.
            a->dismiss(true, [finish] { finish(0); });
        });
    }
}

bool BaseViewController::canPresentViewController() const {
    // Presentations go through the containers: ask this screen and every container around it.
    for (auto vc = std::const_pointer_cast<ViewController>(shared_from_this()); vc;
         vc = vc->parentViewController())
        if (vc->presentedViewController() || vc->presentingViewController()) return false;
    // A screen that has no parent and is no window's root is not part of the visible hierarchy, so
    // nothing can be presented from it.
    if (!parentViewController() && !isWindowRoot()) return false;
    return isViewInWindow() && canShowDialog_;
}

std::optional<Color> BaseViewController::alertViewButtonBackgroundColorAtIndex(LKAlertView&, std::int64_t) {
    return Color::clear();
}

std::optional<Color> BaseViewController::alertViewButtonTitleColorAtIndex(LKAlertView&, std::int64_t) {
    return Color::rgb(1, 0, 0);
}

// --- Top bars

namespace {

// The bars' left button goes back, or opens the drawer when it shows the list image; scripts and the
// screen dump know it by that.
std::string leftButtonName(const std::string& imageName) {
    return imageName == "navBar_left_List" ? "drawerButton" : "back";
}

}  // namespace

void BaseViewController::createLeftNavBarButton(const std::string& imageName, const std::string& title) {
    auto button = View::make<Button>({0, 0, 44, 44});
    button->name = leftButtonName(imageName);
    showImage(*button, imageName, {5, 0, 5, 10});
    button->contentEdgeInsets = {-12, -12, -12, -12};
    button->setTitle(title);
    button->addTarget(selfAs<BaseViewController>(), &BaseViewController::leftBarAction, TouchUpInside);
    navigationItem.leftBarButtonItems = {BarButtonItem::fixedSpace(-16), BarButtonItem::withView(button)};
}

void BaseViewController::createCenterNavTitle(const std::string& title) {
    auto label = Label::create({0, 0, 60, 30}, title);
    label->font = FontHelper::fontWithName(kAppFontName, 17);
    label->textColor = Color::white();
    navigationItem.titleView = label;
}

ImageViewPtr BaseViewController::makeBar(const Color& color) {
    auto bar = view()->add<ImageView>({0, 0, Screen::width(), kBarHeight});
    bar->setBackgroundColor(color);
    // Image views ignore touches by default, and the buttons placed on the bar would be dead
    // without this.
    bar->userInteractionEnabled = true;
    bar->add<View>({0, kBarHeight - 0.5, Screen::width(), 0.5})->setBackgroundColor(Color::lightGray());
    return bar;
}

// The left button of this bar calls buttonClicked, while those of the drawer bar and of the system
// bar call leftBarAction. A subclass must override the hook that matches the bar it builds.
ImageViewPtr BaseViewController::createNavBarWith(const std::string& imageName, const std::string& centerText,
                                                  double fontSize, bool center) {
    auto bar = makeBar(HFColorsHelper::colorForType(1));
    auto left = bar->add<Button>({5, 20, 44, 44}, leftButtonName(imageName));
    showImage(*left, imageName, center ? EdgeInsets{12, 18, 12, 0} : EdgeInsets{12, 10, 12, 24});
    left->contentEdgeInsets = {-12, -12, -12, -12};
    left->addTarget(selfAs<BaseViewController>(), &BaseViewController::buttonClicked, TouchUpInside);
    addBarTitle(bar, centerText, fontSize, Color::lightGray());
    return bar;
}

ImageViewPtr BaseViewController::createBarbuttonWithLeftImgName(const std::string& imageName,
                                                                const std::string& rightText,
                                                                const std::string& centerTitle, bool center) {
    auto bar = createNavBarWith(imageName, centerTitle, 17, center);
    auto right = bar->add<Button>({Screen::width() - 80, 25, 80, 30});
    right->setBackgroundColor(Color::clear());
    right->setTitle(rightText);
    right->setTitleColor(Color::lightGray());
    right->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 17);
    right->addTarget(selfAs<BaseViewController>(), &BaseViewController::rigthBarAction, TouchUpInside);
    return bar;
}

ImageViewPtr BaseViewController::createMianNavBarWith() {
    auto bar = createDrawerNavBarWith("门锁");
    auto right = bar->add<Button>({Screen::width() - 49, 20, 44, 44});
    showImage(*right, "navBar_rigth_add", {12, 12, 12, 12});
    right->addTarget(selfAs<BaseViewController>(), &BaseViewController::rigthBarAction, TouchUpInside);
    return bar;
}

ImageViewPtr BaseViewController::createDrawerNavBarWith(const std::string& title) {
    auto bar = makeBar(Color::white());
    auto left = bar->add<Button>({5, 20, 44, 44});
    showImage(*left, "navBar_left_List", {12, 18, 12, 0});
    left->addTarget(selfAs<BaseViewController>(), &BaseViewController::leftBarAction, TouchUpInside);
    addBarTitle(bar, title, 17, Color::black());
    return bar;
}

BaseViewController::NavBar BaseViewController::createNavBarWith(const NavBarSpec& spec) {
    NavBar bar;
    // When the system bar is visible and the spec yields to it, only that bar is filled. The
    // result then has no view, back button or title label, so callers must check before using
    // them.
    if (auto nav = navigationController(); spec.unlessNavigationBar && nav && !nav->isNavigationBarHidden()) {
        setTitle(spec.title);
        createLeftNavBarButton(spec.image, "");
        return bar;
    }
    if (spec.systemBackButton) createLeftNavBarButton(spec.image, "");
    if (spec.titlesScreen) setTitle(spec.title);
    bar.view = createNavBarWith(spec.image, spec.title, spec.fontSize, spec.center);
    // The bar was built just above with one button and one label, so looking by type finds exactly
    // those.
    for (const auto& sub : bar.view->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) bar.back = button;
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) bar.title = label;
    }
    if (!spec.name.empty()) {
        bar.view->name = spec.name;
        // Overrides the name drawn from the image: in a named bar the left button is "back" even
        // with the list image.
        if (bar.back) bar.back->name = "back";
    }
    bar.contentTop = kBarHeight;
    return bar;
}

// --- SMS

void BaseViewController::showMessageView(const std::vector<std::string>& recipients, const std::string& title,
                                         const std::string& body) {
    if (!platform::MessageComposeViewController::canSendText()) {
        showDialog("该设备不支持短信功能", kDialogForever);
        return;
    }
    auto composer = platform::MessageComposeViewController::create();
    composer->recipients = recipients;
    composer->navigationBar()->style.tintColor = Color::rgb(1, 0, 0);
    composer->body = body;
    composer->messageComposeDelegate = selfAs<platform::MessageComposeViewControllerDelegate>();
    present(composer, true);
    if (auto top = composer->topViewController()) top->navigationItem.title = title;
}

void BaseViewController::showPasswordMessage(const std::string& recipient,
                                             const std::optional<std::string>& password,
                                             const std::function<std::string(const std::string&)>& message) {
    // Without a password there is nothing to send: the user gets the failure alert, and neither
    // the message builder nor the composer is used.
    if (!password || password->empty())
        return AlertViewHelp().showAletrViews(model_request::kRequestFailedMessage, shared_from_this());
    showMessageView({recipient}, SmsPasswordHelper::kComposerTitle, message(*password));
}

void BaseViewController::messageComposeViewController(platform::MessageComposeViewController& controller,
                                                      platform::MessageComposeResult result) {
    auto weak = weakAs<BaseViewController>();
    // Acts once the composer is gone: while it is presented, canPresentViewController is false and
    // a dialog would have to wait. A cancelled message only closes the composer.
    controller.dismiss(true, [weak, result] {
        auto self = weak.lock();
        if (!self) return;
        if (result == platform::MessageComposeResult::Failed) {
            self->showDialog("发送失败", kDialogForever);
        } else if (result == platform::MessageComposeResult::Sent) {
            if (auto nav = self->navigationController()) {
                // Pops only if this screen is still on top, so a screen opened meanwhile is not
                // closed in its place.
                if (nav->topViewController() == self) nav->pop(true);
            }
        }
    });
}

// --- Navigation

void BaseViewController::closeVC() {
    auto nav = navigationController();
    if (!nav) return;
    auto stack = nav->viewControllers();
    // The drawer layout holds the screens opened from it: closing stops there, also above a lock list.
    auto stop = std::find_if(stack.begin(), stack.end(),
                             [](const auto& vc) { return std::dynamic_pointer_cast<DrawerController>(vc); });
    if (stop == stack.end())
        stop = std::find_if(stack.begin(), stack.end(),
                            [](const auto& vc) { return vc->className() == kLockListClass; });
    // With the stack login, drawer, A, B this returns to the drawer; without a drawer it looks for
    // the lock list. If the target is already on top nothing moves, so further screens of the
    // stack that hear the same notification do no harm.
    if (stop != stack.end() && *stop != stack.back()) nav->popTo(*stop, true);
}

void BaseViewController::popToFirstLockList(NavigationController& nav) {
    for (auto& vc : nav.viewControllers()) {
        if (vc->className() == kLockListClass) {
            nav.popTo(vc, true);
            return;
        }
    }
    // Without a lock list on the stack, goes back one screen instead.
    nav.pop(true);
}

void BaseViewController::backToLockerListView() {
    if (auto nav = navigationController()) popToFirstLockList(*nav);
}

void BaseViewController::backToRootView() {
    TokenVaild::create()->backToRootViewController();
}

ViewControllerPtr BaseViewController::loadHomeFirstMainView() {
    return ScreenMakers::make(kLockListClass, {{"hideBackButton", true}});
}

void BaseViewController::enterHomeFirstMainView() {
    auto nav = navigationController();
    if (!nav) return;
    // Holds only until a base screen appears, as its viewDidAppear switches the gesture on again;
    // a screen that must not be swiped away has to switch it off itself after that.
    if (auto base = std::dynamic_pointer_cast<BaseNavigationController>(nav))
        base->setEnablePanBackPopGesture(false);
    if (auto first = loadHomeFirstMainView()) nav->push(first, true);
    nav->setNavigationBarHidden(true);
}

namespace {
constexpr double kDrawerWidthShare = 0.8;

// The layout's callbacks: nothing on a move, and editing ends when a gesture is done.
void setDrawerCallbacks(DrawerController& drawer) {
    drawer.drawerVisualStateBlock = [](DrawerController&, DrawerSide, double) {};
    drawer.gestureCompletionBlock = [](DrawerController& container, GestureRecognizer&) {
        container.view()->endEditing(true);
    };
}
}  // namespace

std::shared_ptr<DrawerController> BaseViewController::loadMainView() {
    auto center = BaseNavigationController::create(ScreenMakers::make("MainViewController"));
    auto menu = ScreenMakers::make("CustomDrawerToggleVC");
    auto drawer = DrawerController::create(center, menu);
    // The share is taken of this screen's width, not the drawer's own: 375 points give a menu of
    // 300.
    drawer->maximumLeftDrawerWidth = kDrawerWidthShare * view()->bounds().width();
    drawer->openDrawerGestureMask = OpenDrawerGestureModeAll;
    drawer->closeDrawerGestureMask = CloseDrawerGestureModeAll;
    setDrawerCallbacks(*drawer);
    // The menu gets the same navigation controller that the drawer shows in its centre, so both
    // work on one stack.
    if (auto drawerMenu = std::dynamic_pointer_cast<DrawerMenu>(menu))
        drawerMenu->setCenterNavigationController(center);
    return drawer;
}

void BaseViewController::enterMainView() {
    auto drawer = loadMainView();
    setDrawerCallbacks(*drawer);
    // The layout is held until the push; the screen only weakly.
    platform::RunLoop::main().post([weak = weakAs<BaseViewController>(), drawer] {
        auto self = weak.lock();
        auto nav = self ? self->navigationController() : nullptr;
        // By the next turn of the run loop the screen may have died or left its stack; the layout
        // is then released without being shown.
        if (!nav) return;
        nav->push(drawer, true);
        nav->setNavigationBarHidden(true);
    });
}

// --- Photos

ImagePtr BaseViewController::fixOrientation(const ImagePtr& image) {
    return Image::upright(image);
}
