#include "Classes/ViewControllers/Home/UnlockViewController.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

using namespace platform::ui;

namespace {

bool isInstaller() {
    return SaveUserDataHelp::readUserText("installUser") == "2";
}

}  // namespace

UnlockViewController::~UnlockViewController() {
    if (autoUnlockTimer_) platform::RunLoop::main().cancel(autoUnlockTimer_);
    if (unlockVCModel_) unlockVCModel_->disConnectionLockForFinish(nullptr);
}

void UnlockViewController::setLockDataModel(std::shared_ptr<MainDataModel> lock) {
    lockDataModel_ = std::move(lock);
    setNavigationTitle();
}

std::string UnlockViewController::titleFor(const MainDataModel* lock) {
    if (!lock) return {};
    for (const auto* text : {&lock->remark_user_name, &lock->remark_name})
        if (text->has_value() && !(*text)->empty()) return **text;
    return lock->name.value_or("");
}

void UnlockViewController::setNavigationTitle() {
    const auto title = titleFor(lockDataModel_.get());
    setTitle(title);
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

    unlockVCModel_ = UnlockVCModel::create(shared_from_this());
    unlockVCModel_->backForFinish = false;
    unlockVCModel_->dataModel = lockDataModel_;
    unlockVCModel_->bleAvailable();
}

void UnlockViewController::createViews() {
    const double width = Screen::width(), height = Screen::height();
    auto self = selfAs<UnlockViewController>();
    navigationBarView = view()->add<View>({0, 0, width, kBarHeight}, "navigationBarView");
    leftBackButton = navigationBarView->add<Button>({5, 20, 60, 44}, "leftBackButton");
    leftBackButton->addTarget(self, &UnlockViewController::leftBackButtonClicked, TouchUpInside);
    titleLabel = navigationBarView->add<Label>({70, 20, width - 140, 44}, "titleLabel");
    titleLabel->textAlignment = TextAlignment::Center;
    navigationBottomLineView = view()->add<ImageView>({0, kBarHeight, width, BottomLineViewHeightConstant},
                                                      "navigationBottomLineView");
    unlockButton =
        view()->add<Button>({(width - 200) / 2, (height - 200) / 2 - 40, 200, 200}, "unlockButton");
    unlockButton->addTarget(self, &UnlockViewController::unlockButtonClicked, TouchUpInside);
    enterLockInfoButton = MaterialButton::create({(width - 160) / 2, height - 120, 160, 44});
    enterLockInfoButton->name = "enterLockInfoButton";
    enterLockInfoButton->setTitleColor(Color::black());
    enterLockInfoButton->addTarget(self, &UnlockViewController::enterLockInfoButtonClicked, TouchUpInside);
    view()->addSubview(enterLockInfoButton);
    setNavigationTitle();
}

void UnlockViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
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
    if (lockDataModel_)
        unlockVCModel_->requestAndSaveDeletePWDCmdListForLockId(lockDataModel_->Id.value_or(""), nullptr);
}

void UnlockViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    MorvaneUnlockHelper::openAutoUnlock(false);
    if (autoUnlockTimer_) platform::RunLoop::main().cancel(autoUnlockTimer_);
    autoUnlockTimer_ = 0;
}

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
    resetDelayAutoUnlock();
    showHUB();
    auto lock = lockDataModel_;
    unlockVCModel_->dataModel = lock;
    unlockVCModel_->getCurrentKeyOpenDoorCommandForWithKey(
        lock, [weak = weakAs<UnlockViewController>(), lock](std::shared_ptr<KeyCMDModel> command) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            if (!command) {
                self->showDialog("获取开门指令失败", kDialogForever);
                return;
            }
            self->currentKeyCommandModel_ = command;
            self->unlockVCModel_->openLockWith(lock, command, [weak](bool, platform::ErrorPtr) {
                if (auto screen = weak.lock()) screen->startDelayAutoUnlock();
            });
        });
}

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
    if (currentAutoUnlockTime < MorvaneUnlockHelper::getAutoUnlockTime()) unlockButtonClicked(*unlockButton);
}

void UnlockViewController::resetDelayAutoUnlock() {
    if (MorvaneUnlockHelper::isAutoUnlock() &&
        currentAutoUnlockTime >= MorvaneUnlockHelper::getAutoUnlockTime())
        currentAutoUnlockTime = 0;
}

bool UnlockViewController::isCanBack() {
    if (currentAutoUnlockTime == 0 || currentAutoUnlockTime >= MorvaneUnlockHelper::getAutoUnlockTime())
        return true;
    presentAlertWhenPossible(kLoopExitTitle, "", {"取消", "确定"}, -1,
                             [weak = weakAs<UnlockViewController>()](int button) {
                                 auto self = weak.lock();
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
    if (lockDataModel_) unlockVCModel_->enterLockDetailInforViewControllerWith(lockDataModel_);
}

// --- The menu variant ------------------------------------------------------------------------

void HFMorvaneHomeViewCtr::viewDidLoad() {
    UnlockViewController::viewDidLoad();
    auto self = selfAs<HFMorvaneHomeViewCtr>();
    if (viewType == 1) {
        moreButton = navigationBarView->add<Button>({Screen::width() - 64, 20, 44, 44}, "moreButton");
        moreButton->setImage(Image::named("navBar_left_List"));
        moreButton->imageEdgeInsets = {12, 18, 12, 0};
        moreButton->addTarget(self, &HFMorvaneHomeViewCtr::moreActionButtonClicked, TouchUpInside);
        leftBackButton->setHidden(true);
        return;
    }
    auto back = Button::create(Button::Type::Custom, {0, 0, 44, 44});
    back->name = "backBUtton";
    back->setImage(Image::named("HF_back_button_icon"));
    back->imageEdgeInsets = {5, 0, 5, 10};
    back->addTarget(self, &HFMorvaneHomeViewCtr::backBUttonClicked, TouchUpInside);
    navigationItem.leftBarButtonItems = {BarButtonItem::fixedSpace(-16), BarButtonItem::withView(back)};
}

void HFMorvaneHomeViewCtr::viewWillAppear(bool animated) {
    UnlockViewController::viewWillAppear(animated);
    if (viewType == 1)
        if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void HFMorvaneHomeViewCtr::viewDidAppear(bool animated) {
    UnlockViewController::viewDidAppear(animated);
    // The base screens switch the swipe back on once shown; this one keeps it off.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void HFMorvaneHomeViewCtr::viewWillDisappear(bool animated) {
    UnlockViewController::viewWillDisappear(animated);
    if (viewType == 1)
        if (auto tabs = tabBarController();
            tabs && navigationController() && navigationController()->topViewController().get() != this)
            tabs->setTabBarHidden(true);
    if (menu_) menu_->close();
}

void HFMorvaneHomeViewCtr::moreActionButtonClicked(Control& sender) {
    if (!menu_) menu_ = LockTabMenu::create(shared_from_this());
    LockTabMenu::Look look;
    look.background = Color::white();
    look.heldAfterOutsideTap = true;
    auto weak = weakAs<HFMorvaneHomeViewCtr>();
    menu_->toggle(sender.shared_from_this(), look, [weak](std::int64_t row) {
        if (auto self = weak.lock()) self->popViewSelectedAtIndex(row);
    });
}

void HFMorvaneHomeViewCtr::backBUttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFMorvaneHomeViewCtr::popViewSelectedAtIndex(std::int64_t index) {
    // The menu's rows read "锁列表" and "系统设置".
    static const char* const kScreens[] = {"HFLockerListViewCtr", "HFSystemSettingViewCtr",
                                           "HFSystemSettingViewCtr"};
    if (index < 0 || index > 2) return;
    auto next = ScreenMakers::make(kScreens[index]);
    if (auto nav = navigationController(); nav && next) nav->push(next, true);
}
