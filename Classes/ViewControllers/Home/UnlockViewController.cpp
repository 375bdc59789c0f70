/*
 * Runs one lock's opening from button press to finish, and optionally repeats it as a loop test. A
 * press passes a few checks, asks the UnlockVCModel for a key command, then hands lock and command
 * back to that model to open the door. When the opening ends, startDelayAutoUnlock either closes
 * the screen or counts a round and sets a timer that presses the button again. The counter
 * currentAutoUnlockTime and the settings in MorvaneUnlockHelper together decide whether a test is
 * running, and isCanBack reads both before letting the user leave. The model is created in
 * viewDidLoad, so the unlock and details actions need a loaded view.
 */
#include "Classes/ViewControllers/Home/UnlockViewController.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

using namespace platform::ui;

namespace {

// An unset "installUser" compares unequal to "2", so a user without the setting counts as no
// installer and gets the details title.
bool isInstaller() {
    return SaveUserDataHelp::readUserText("installUser") == "2";
}

}  // namespace

std::shared_ptr<UnlockViewController> UnlockViewController::fromOptions(const nlohmann::json& options) {
    auto screen = ViewController::create<UnlockViewController>();
    screen->setLockDataModel(lockFromOptions(options));
    return screen;
}

std::shared_ptr<MainDataModel> UnlockViewController::lockFromOptions(const nlohmann::json& options) {
    return ScreenMakers::modelOption<MainDataModel>(options, "lockDataModel");
}

// A timer id of 0 means none is pending. The model is null when the view never loaded, hence the
// check before the link to the lock is dropped.
UnlockViewController::~UnlockViewController() {
    if (autoUnlockTimer_) platform::RunLoop::main().cancel(autoUnlockTimer_);
    if (unlockVCModel_) unlockVCModel_->disConnectionLockForFinish(nullptr);
}

// May run before the view loads, as fromOptions does, and accepts null. It does not update
// unlockVCModel_, which takes the lock in viewDidLoad and again at each unlock press.
void UnlockViewController::setLockDataModel(std::shared_ptr<MainDataModel> lock) {
    lockDataModel_ = std::move(lock);
    setNavigationTitle();
}

void UnlockViewController::setNavigationTitle() {
    const auto title =
        lockDataModel_ ? lock_name::unlockTitle(lock_name::of(*lockDataModel_)) : std::string();
    setTitle(title);
    // The label does not exist until createViews has run. Before that just the controller's title
    // is set, and createViews calls this method again to fill the label.
    if (titleLabel) titleLabel->setText(title);
}

void UnlockViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        createLeftNavBarButton("navBar_left_back", "");
    createViews();
    navigationBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    leftBackButton->setImage(Image::named("HF_back_button_icon"));
    leftBackButton->contentEdgeInsets = {0, 0, 0, 16};
    titleLabel->textColor = Color::lightGray();
    unlockButton->setImage(Image::named("openDoor_normal"));
    unlockButton->setImage(Image::named("openDoor_select"), StateHighlighted);

    enterLockInfoButton->layer()->cornerRadius = 3;
    enterLockInfoButton->layer()->borderColor = Color::black();
    enterLockInfoButton->layer()->borderWidth = 1;
    enterLockInfoButton->setBackgroundColor(Color::clear());
    enterLockInfoButton->material.backgroundFadeColor = Color::white(1, 0.2);
    enterLockInfoButton->material.tapCircleColor = Color::white(0, 0.2);
    enterLockInfoButton->setRaised(false);
    enterLockInfoButton->setHidden(false);
    enterLockInfoButton->setTitle(isInstaller() ? kHandOverTitle : kLockDetailsTitle);

    // shared_from_this needs the screen to be owned by a shared_ptr already, so the model is made
    // here and not in a constructor.
    unlockVCModel_ = UnlockVCModel::create(shared_from_this());
    unlockVCModel_->backForFinish = false;
    unlockVCModel_->dataModel = lockDataModel_;
    unlockVCModel_->bleAvailable();
}

// Positions are worked out once from the screen size. On a 320 by 568 screen the title spans x 70
// to 250, the unlock button sits at (60, 144), 40 points above centre, and the details button at
// (80, 448).
void UnlockViewController::createViews() {
    const double width = Screen::width(), height = Screen::height();
    auto self = selfAs<UnlockViewController>();
    navigationBarView = view()->add<View>({0, 0, width, kBarHeight}, "navigationBarView");
    leftBackButton = navigationBarView->add<Button>({5, 20, 60, 44}, "back");
    leftBackButton->addTarget(self, &UnlockViewController::leftBackButtonClicked, TouchUpInside);
    titleLabel = navigationBarView->add<Label>({70, 20, width - 140, 44}, "titleLabel");
    titleLabel->textAlignment = TextAlignment::Center;
    navigationBottomLineView = view()->add<ImageView>({0, kBarHeight, width, BottomLineViewHeightConstant},
                                                      "navigationBottomLineView");
    unlockButton =
        view()->add<Button>({(width - 200) / 2, (height - 200) / 2 - 40, 200, 200}, "unlockButton");
    unlockButton->addTarget(self, &UnlockViewController::unlockButtonClicked, TouchUpInside);
    enterLockInfoButton =
        view()->add<MaterialButton>({(width - 160) / 2, height - 120, 160, 44}, "enterLockInfoButton");
    enterLockInfoButton->setTitleColor(Color::black());
    enterLockInfoButton->addTarget(self, &UnlockViewController::enterLockInfoButtonClicked, TouchUpInside);
    setNavigationTitle();
}

void UnlockViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // createViews laid the line out with the field's initial value of 1; from the first appearance
    // on it is half a point high.
    BottomLineViewHeightConstant = 0.5;
    Rect line = navigationBottomLineView->frame();
    line.size.height = BottomLineViewHeightConstant;
    navigationBottomLineView->setFrame(line);
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(true);
    setNavigationTitle();
}

void UnlockViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The request is keyed by the lock's id, so it is skipped without a lock; a lock with no id
    // sends an empty one.
    if (lockDataModel_)
        unlockVCModel_->requestAndSaveDeletePWDCmdListForLockId(lockDataModel_->Id.value_or(""), nullptr);
}

// Leaving ends the loop test. The pending timer has to be cancelled too, or it would press the
// unlock button while the screen is out of sight.
void UnlockViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    MorvaneUnlockHelper::openAutoUnlock(false);
    if (autoUnlockTimer_) platform::RunLoop::main().cancel(autoUnlockTimer_);
    autoUnlockTimer_ = 0;
}

// Reached by a tap and by the loop test's timer, so automatic rounds pass the same checks as a
// manual press. The checks that can refuse come before showHUB, so a refusal leaves no progress
// display behind.
void UnlockViewController::unlockButtonClicked(Control&) {
    if (!SaveUserDataHelp::validateUserActionTimeWithAlert(true, "开门")) return;
    if (!lockDataModel_) {
        showDialog("锁数据异常", kDialogForever);
        return;
    }
    // An opening under way counts as one just made: a second would race it on the same link.
    if (unlockVCModel_->isUnlocking() ||
        !MorvaneUnlockHelper::sharedInstance()->canUnlockForLock_no(lockDataModel_->lock_no.value_or(""))) {
        showDialog("门锁已打开", kDialogForever);
        return;
    }
    // Must come before the opening: a press after a finished test starts again at round 1 rather
    // than counting past the limit.
    resetDelayAutoUnlock();
    showHUB();
    // Both asynchronous steps use this copy of the pointer, so a setLockDataModel call in between
    // cannot pair one lock's command with another lock.
    auto lock = lockDataModel_;
    unlockVCModel_->dataModel = lock;
    unlockVCModel_->getCurrentKeyOpenDoorCommandForWithKey(
        lock, [weak = weakAs<UnlockViewController>(), lock](std::shared_ptr<KeyCMDModel> command) {
            auto self = weak.lock();
            // The callbacks hold the screen weakly, so a reply that arrives after it has been
            // destroyed is dropped.
            if (!self) return;
            self->hideHUB();
            // Without a command nothing is sent to the lock and startDelayAutoUnlock is not
            // reached, so no round is counted and the screen stays open.
            if (!command) {
                self->showDialog("获取开门指令失败", kDialogForever);
                return;
            }
            self->currentKeyCommandModel_ = command;
            // The result and error are ignored here: the round counts, or the screen closes,
            // however the opening ended.
            self->unlockVCModel_->openLockWith(lock, command, [weak](bool, platform::ErrorPtr) {
                if (auto screen = weak.lock()) screen->startDelayAutoUnlock();
            });
        });
}

// Called when an opening has ended. With a count of 3, the first end shows 1/3 and sets the timer,
// the second shows 2/3 and sets it again, and the third shows 3/3 and sets none. The screen then
// stays open because of the return. Outside a loop test, or with an interval of 0 or less, it pops
// the screen instead.
void UnlockViewController::startDelayAutoUnlock() {
    const double interval = MorvaneUnlockHelper::getAutoUnlockTimeInterval();
    const unsigned count = MorvaneUnlockHelper::getAutoUnlockTime();
    if (interval > 0 && MorvaneUnlockHelper::isAutoUnlock()) {
        ++currentAutoUnlockTime;
        showDialog("测试次数" + std::to_string(currentAutoUnlockTime) + "/" + std::to_string(count), 1);
        if (currentAutoUnlockTime < count) {
            autoUnlockTimer_ =
                platform::RunLoop::main().postAfter(interval, [weak = weakAs<UnlockViewController>()] {
                    if (auto self = weak.lock()) {
                        // The timer has fired, so its id is cleared before the next round;
                        // otherwise a later cancel would be given a spent id.
                        self->autoUnlockTimer_ = 0;
                        self->startExecAutoUnlock();
                    }
                });
        }
        return;
    }
    if (auto nav = navigationController()) nav->pop(true);
}

void UnlockViewController::startExecAutoUnlock() {
    // The limit is read again because the setting may have changed while the timer was waiting.
    if (currentAutoUnlockTime < MorvaneUnlockHelper::getAutoUnlockTime()) unlockButtonClicked(*unlockButton);
}

// Clears the counter just when the test is complete. With a limit of 5, a count of 5 goes back to
// 0, while a count of 2 is kept so that the running test goes on.
void UnlockViewController::resetDelayAutoUnlock() {
    if (MorvaneUnlockHelper::isAutoUnlock() &&
        currentAutoUnlockTime >= MorvaneUnlockHelper::getAutoUnlockTime())
        currentAutoUnlockTime = 0;
}

// A count of 0 means no test has begun, and a count at the limit means it is complete; both allow
// leaving. At 2 of 5 it asks and returns false at once, and the later answer does the leaving
// itself, so callers must not pop after false.
bool UnlockViewController::isCanBack() {
    if (currentAutoUnlockTime == 0 || currentAutoUnlockTime >= MorvaneUnlockHelper::getAutoUnlockTime())
        return true;
    presentAlertWhenPossible(kLoopExitTitle, "", {"取消", "确定"}, -1,
                             [weak = weakAs<UnlockViewController>()](int button) {
                                 auto self = weak.lock();
                                 // Buttons are numbered in the order given: 0 is "取消", 1 is "确定".
                                 // The opening is cancelled before the screen is popped.
                                 if (!self || button != 1) return;
                                 self->unlockVCModel_->cancelUnlock();
                                 if (auto nav = self->navigationController()) nav->pop(true);
                             });
    return false;
}

void UnlockViewController::leftBackButtonClicked(Control&) {
    if (!isCanBack()) return;
    if (auto nav = navigationController()) nav->pop(true);
}

void UnlockViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void UnlockViewController::enterLockInfoButtonClicked(Control&) {
    // Made by name without a lock, it has no details to open (nor a lock to hand over): said as the
    // unlock button says it, rather than nothing at all.
    if (!lockDataModel_) {
        showDialog("锁数据异常", kDialogForever);
        return;
    }
    unlockVCModel_->enterLockDetailInforViewControllerWith(lockDataModel_);
}
