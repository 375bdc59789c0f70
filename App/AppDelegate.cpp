/*
 * Turns the application's life-cycle and push events into calls on the screens, the local data and
 * the shared services. Launch makes the window first and then fills it from an asynchronous launch
 * decision, whose callback builds the navigation stack and fades a splash over it. The callbacks
 * hold the window weakly, so one that comes late finds none and keeps none alive. A push payload
 * is reduced to an action number and texts, which decide what local data goes, which notification
 * is posted and whether the open lock's screens close. Coming back to the foreground runs the
 * fingerprint guard when a session is stored.
 */
#include "App/AppDelegate.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>

#include "App/AutoUnlockHelper.h"
#include "App/ScreenRegistration.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/Launch/LaunchModel.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/LaunchViewController.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Version/UpToNewVersionHelp.h"
#include "Classes/Domain/LockListSupport.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Alerts.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/StringNull.h"
#include "Utils/SvUDIDTools.h"

using namespace platform::ui;

namespace {

// "action" comes as a number or as a text holding one; anything else is no known action, a number past
// an int's range too, which its low bits would make one.
int pushAction(const nlohmann::json& value) {
    // The unsigned test must come first, because nlohmann's is_number_integer() is true for
    // unsigned values too, and a huge one read as int64 would turn negative. For example
    // 4294967303 gives 0 here, where a plain cast to int would give 7.
    if (value.is_number_unsigned()) {
        const auto action = value.get<std::uint64_t>();
        return std::in_range<int>(action) ? static_cast<int>(action) : 0;
    }
    if (value.is_number_integer()) {
        const auto action = value.get<std::int64_t>();
        return std::in_range<int>(action) ? static_cast<int>(action) : 0;
    }
    if (value.is_string()) {
        try {
            size_t used = 0;
            const auto& text = value.get_ref<const std::string&>();
            // stoi throws on a text without a leading number or past an int's range, and the catch
            // lets that fall through to 0. It also stops quietly at the first other character,
            // hence the length check: "7" gives 7, but "7a" uses one character of two and gives 0.
            const int action = std::stoi(text, &used);
            return used == text.size() ? action : 0;
        } catch (const std::exception&) {
        }
    }
    return 0;
}

std::string textValue(const nlohmann::json& object, const char* key) {
    // The key must be known to exist before the lookup below, since operator[] on a const json
    // object has no defined result for a missing one.
    if (!object.is_object() || !object.contains(key)) return {};
    const auto& value = object[key];
    if (value.is_string()) return value.get<std::string>();
    // A number becomes its JSON text, so an id sent as 12 and one sent as "12" compare equal later
    // on.
    if (value.is_number()) return value.dump();
    return {};
}

}  // namespace

bool AppDelegate::didFinishLaunching(const nlohmann::json& options) {
    AppScreenServices::install();
    registerScreenMakers();
    FontHelper::resetNavigationBarFontForFontName(kAppFontName);
    window = Window::create(Screen::bounds());
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    // The window has to exist by now: loadHomeFirstLocker takes its weak reference at once, and
    // without a window its callback would return and show nothing.
    loadHomeFirstLocker();
    addFeedback();
    addPushService(options);
    StatisticsHelper().addStatisticsManual();
    BleService::sharedInstance()->bleCoreService()->startScan();
    DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
    return true;
}

void AppDelegate::loadHomeFirstLocker() {
    std::weak_ptr<Window> weakWindow = window;
    LaunchModel::create()->launchFinshWithRootViewController(
        [weakWindow](ViewControllerPtr root, ViewControllerPtr pushed) {
            auto shown = weakWindow.lock();
            if (!shown || !root) return;
            auto nav = HFBaseNavigationController::create(root);
            // The pushed screen goes on top of the root without animation, so it is the one the
            // splash uncovers, with the root beneath it.
            if (pushed) nav->push(pushed, false);
            nav->setEnablePanBackPopGesture(false);
            nav->setNavigationBarHidden(true);
            // A second call (the refresh refused) replaces the first screens: an alert they show or
            // hold, the session's end told by one of their requests, is told over the new root.
            if (auto heir = std::dynamic_pointer_cast<BaseViewController>(root))
                BaseViewController::handAlertsOver(shown->rootViewController(), *heir);
            shown->setRootViewController(nav);

            auto splash = ViewController::create<LaunchViewController>();
            splash->view()->setFrame(shown->bounds());
            shown->addSubview(splash->view());
            // The splash is tied in twice, its view to the window and its controller to the root,
            // so the completion below undoes both.
            root->addChildViewController(splash);
            View::animate(
                kSplashSeconds,
                [splash] {
                    splash->view()->setAlpha(0);
                    splash->view()->setTransform(AffineTransform::scale(1.2, 1.2));
                },
                // The root holds the splash meanwhile; the animation, held by the splash's view, must not.
                [weakSplash = std::weak_ptr<LaunchViewController>(splash)](bool) {
                    auto splash = weakSplash.lock();
                    if (!splash) return;
                    splash->removeFromParentViewController();
                    splash->view()->removeFromSuperview();
                });
        });
}

void AppDelegate::addFeedback() {
    auto& settings = platform::Settings::shared();
    auto& client = platform::FeedbackClient::shared();
    client.initialize(settings.get(platform::FeedbackClient::kAppIdSetting),
                      settings.get(platform::FeedbackClient::kClientKeySetting));
    client.setLogEnabled(false);
    // Each signed-in account has a thread of its own.
    client.setUserSource([] { return SaveUserDataHelp::readUserText("userId"); });
}

bool AppDelegate::apsForProduction() {
    auto path = platform::Bundle::pathForResource("PushConfig", "plist");
    if (!path) return false;
    // A file that cannot be opened leaves the text empty, so the key is not found and the answer
    // is false.
    std::ifstream in(*path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The value is the element right after its key: <true/> or <false/>.
    const std::string key = "<key>APS_FOR_PRODUCTION</key>";
    auto at = text.find(key);
    if (at == std::string::npos) return false;
    // Searching for the next '<' skips the line break and indentation between the key and its
    // value. The seven characters compared are exactly "<true/>", so another spelling such as
    // "<true />" counts as false.
    auto value = text.find('<', at + key.size());
    return value != std::string::npos && text.compare(value, 7, "<true/>") == 0;
}

void AppDelegate::addPushService(const nlohmann::json& launchOptions) {
    const bool production = apsForProduction();
    auto& push = platform::PushClient::shared();
    push.registerForRemoteNotificationTypes(7, nullptr);
    push.setup(launchOptions, platform::Settings::shared().get(platform::PushClient::kAppKeySetting),
               kPushChannel, production);
}

bool AppDelegate::sessionStored() {
    return LaunchModel::sessionStored();
}

namespace {
void clearBadges() {
    Application::shared().applicationIconBadgeNumber = 0;
    platform::PushClient::shared().resetBadge();
}
}  // namespace

void AppDelegate::didEnterBackground() {
    AutoUnlockHelper::sharedInstance().applicationDidEnterBackground();
    clearBadges();
}

void AppDelegate::willEnterForeground() {
    if (sessionStored()) {
        std::weak_ptr<Window> weakWindow = window;
        TouchIDManager::sharedInstance().touchIDSecurityVerify([weakWindow](platform::Status passed) {
            if (passed) return;
            // The refusal is handled on the main run loop, where screens may be changed. The root
            // controller is read only after backToRootViewController(), so the alert is given the
            // root in place by then.
            platform::RunLoop::main().post([weakWindow] {
                TokenVaild::defaultTokenVaildHelper()->backToRootViewController();
                auto shown = weakWindow.lock();
                AlertViewHelp().showAletrViews(kFingerprintFailedMessage,
                                               shown ? shown->rootViewController() : nullptr);
            });
        });
    }
    AutoUnlockHelper::sharedInstance().applicationWillEnterForeground();
    Application::shared().cancelAllLocalNotifications();
    clearBadges();
}

void AppDelegate::didBecomeActive() {
    // This runs on every activation, not just the first, so the check is repeated whenever the
    // application becomes active again.
    platform::RunLoop::main().postAfter(0.5, [] { UpToNewVersionHelp::create()->autoUpdateToNewVersion(); });
    SvUDIDTools::UDID();
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) {
    if (!platform::Bundle::isProductionBuild()) return;
    platform::PushClient::shared().handleRemoteNotification(payload);
    sendMessage(payload);
}

void AppDelegate::didReceiveRemoteNotificationForFetch(const nlohmann::json& payload,
                                                       std::function<void(FetchResult)> completion) {
    didReceiveRemoteNotification(payload);
    // The completion is called even when the build check has dropped the payload, because a
    // background fetch stays open until it is answered.
    if (completion) completion(FetchResult::NewData);
}

void AppDelegate::didReceiveLocalNotification(const nlohmann::json& notification) {
    if (!platform::Bundle::isProductionBuild()) return;
    platform::PushClient::shared().showLocalNotificationAtFront(notification);
}

void AppDelegate::didRegisterForRemoteNotifications(const std::string& deviceToken) {
    if (!platform::Bundle::isProductionBuild()) return;
    // The token's bytes are copied as they are, with no hex decoding.
    platform::PushClient::shared().registerDeviceToken(
        platform::Bytes(deviceToken.begin(), deviceToken.end()));
}

void AppDelegate::sendMessage(const nlohmann::json& payload) {
    // value() throws on anything but an object, so another payload is read as null: action 0,
    // empty texts, and only the alert remains.
    const int action = pushAction(payload.is_object() ? payload.value("action", nlohmann::json()) : nullptr);
    const auto lockerId = textValue(payload, "locker_index");
    // Read before the switch, so nothing deleteLock does to the stored data can change what
    // closeView compares.
    const auto currentLockId = platform::Preferences::standard().stringForKey("lock_id");
    const auto alert =
        textValue(payload.is_object() ? payload.value("aps", nlohmann::json()) : nullptr, "alert");
    auto& center = platform::NotificationCenter::defaultCenter();
    const char* posted = nullptr;
    // Only a lock that is gone, or no longer the user's, closes its screens; a deleted card changes
    // nothing the user is looking at.
    bool lockGone = false;
    switch (action) {
        case 7:
            deleteLock(lockerId);
            posted = kLockDeletedNotification;
            lockGone = true;
            break;
        case 9:
            posted = kCardDeletedNotification;
            break;
        case 10:
            deleteLock(lockerId);
            posted = kMemberLogoutNotification;
            lockGone = true;
            break;
        default:
            break;
    }
    // The post follows the deletion, so an observer that reads the lock list again finds the lock
    // already gone. With action 7 and locker_index 12, lock "12" is forgotten,
    // kLockDeletedNotification goes out, and closeView then compares "12" with the current lock.
    if (posted) center.post(posted);
    if (lockGone) closeView(currentLockId, lockerId);
    showMessageWithTitle(kPushAlertTitle, alert);
}

void AppDelegate::deleteLock(const std::string& lockId) {
    lock_list::forgetLock(lockId);
}

void AppDelegate::closeView(const std::optional<std::string>& currentLockId, const std::string& lockerId) {
    // The blank test comes first, so a payload without a lock id cannot match an empty current
    // one. The ids are compared as exact text: "012" and "12" are different locks.
    if (StringNull::isBlankString(currentLockId) || *currentLockId != lockerId) return;
    platform::NotificationCenter::defaultCenter().post(kCloseViewNotification);
}

void AppDelegate::showMessageWithTitle(const std::string& title, const std::string& message) {
    // A shown alert keeps itself until a button closes it.
    AlertView::create(title, message, {}, "确定")->show();
}
