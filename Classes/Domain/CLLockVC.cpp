/*
 * Builds the gesture screen and drives it by its mode. The class operations configure a new screen
 * and then present it; once the view loads, the flags decide which buttons and pictures stay, the
 * mode goes to the grid, and the grid's callbacks are wired. A drawn pattern comes back through
 * verifyPattern or storeNewPattern, the two places that call `successBlock`. The wrong count and
 * the first drawing of a new pattern are kept in GesturePasswordStore, not in the screen.
 * Configuration has to come before loading, because the layout choices are made once, in
 * viewDidLoad.
 */
#include "Classes/Domain/CLLockVC.h"

#include <algorithm>

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {

constexpr const char* kSetTitle = "设置密码";
constexpr const char* kVerifyTitle = "手势解锁";
constexpr const char* kModifyTitle = "修改密码";
constexpr const char* kSetNew = "请滑动设置新密码";
constexpr const char* kDrawAgain = "请再次绘制解锁图案";
constexpr const char* kDrawToVerify = "绘制手势密码";
constexpr const char* kOldPattern = "请输入原手势密码";
// The "%@" here and the "%ld" in kWrong are filled by replaced(), so a changed text has to keep
// its token.
constexpr const char* kTooShort = "请连接至少%@个点";
constexpr const char* kDiffer = "与上次绘制不一致，请重新绘制";
constexpr const char* kStored = "密码设置成功！";
constexpr const char* kRight = "密码正确";
constexpr const char* kWrong = "密码错误，还可以输入%ld次";
constexpr const char* kTooManyWrong = "错误次数过多，请重新登录";
constexpr const char* kManage = "管理手势密码";
constexpr const char* kLoginOther = "登录其他账号";
// nextAction compares the button's current title with this text to choose what a tap does, so it
// is more than a label.
constexpr const char* kVerifyButtonTitle = "验证手势密码";
// The settings screen is made from this name at run time, so the spelling matters and no feature
// header is needed here.
constexpr const char* kSettingsClass = "HFGestruePassWordViewController";

constexpr double kPreviewSide = 38;
constexpr double kLabelHeight = 30;
constexpr double kGridGap = 20;
constexpr double kActionHeight = 44;
constexpr double kPopDelay = 0.5;

// The divisor is a floating-point number on purpose: 254 / 255 in whole numbers would be 0, which
// is black.
const Color kBackground = Color::rgb(254 / 255.0, 254 / 255.0, 254 / 255.0);
const Color kQuestionTitle = Color::rgb(180 / 255.0, 180 / 255.0, 180 / 255.0);

// Replaces the first occurrence of the token and leaves a text without it unchanged. With "%ld"
// and "3", kWrong tells the user that 3 tries are left.
std::string replaced(std::string format, const std::string& token, const std::string& value) {
    if (auto at = format.find(token); at != std::string::npos) format.replace(at, token.size(), value);
    return format;
}

ButtonPtr actionButton(const ViewPtr& area, const Rect& frame, const std::string& title,
                       const std::string& name) {
    auto button = area->add<Button>(frame, name);
    button->setTitle(title);
    button->setTitleColor(kQuestionTitle);
    button->titleLabel()->font = Font::system(14);
    return button;
}

}  // namespace

// --- CLLockMainView ---------------------------------------------------------------------------

void CLLockMainView::didCreate() {
    // The shorter screen gets tighter constants; on others the header's defaults stay.
    if (Screen::height() != 480) return;
    topC = 30;
    bottomMarginC = -60;
    infoViewTopMoveC = -10;
    labelTopMarginC = 10;
}

void CLLockMainView::layoutSubviews() {
    const double width = bounds().width(), height = bounds().height();
    // The parts are stacked from contentTop down, each placed from the one above. With the
    // defaults the preview starts at 64 + 40 + 0 = 104; on a 480-point screen it starts at 64 + 30
    // - 10 = 84.
    const Rect preview{(width - kPreviewSide) / 2, contentTop + topC + infoViewTopMoveC, kPreviewSide,
                       kPreviewSide};
    if (auto v = infoView.lock()) v->setFrame(preview);
    if (auto v = thumbnailBgView.lock()) v->setFrame(preview.insetBy(-4, -4));
    const Rect message{20, preview.maxY() + labelTopMarginC, width - 40, kLabelHeight};
    if (auto v = label.lock()) v->setFrame(message);
    // The grid's height follows from the width: at 375 points a side is (375 - 20 - 160) / 3 = 65
    // and the height 3 * 65 + 80 = 275.
    const double side = (width - 20 - 160) / 3;
    const Rect grid{0, message.maxY() + kGridGap, width, 3 * side + 80};
    if (auto v = lockView.lock()) v->setFrame(grid);
    if (auto v = actionView.lock()) {
        // bottomMarginC is negative, so adding it lifts the area from the bottom edge: at height
        // 667 the top is 667 - 20 - 44 = 603. Above the grid, the area's bottom edge meets the
        // grid's top.
        const double top =
            actionViewAboveGrid ? grid.y() - kActionHeight : height + bottomMarginC - kActionHeight;
        v->setFrame({0, top, width, kActionHeight});
    }
}

ViewPtr CLLockMainView::hitTest(Point p) {
    if (Screen::height() != 480 || !acceptsTouches() || !pointInside(p)) return View::hitTest(p);
    for (const auto& weak : {forgetBtn, modifyBtn}) {
        auto button = weak.lock();
        // vcPrepare may take a button or its whole area out of the view; such a button must not
        // receive touches any more.
        if (!button || !button->isDescendantOf(this)) continue;
        // The button's frame is in its superview's coordinates and the point in this view's, so
        // the frame is converted before they are compared.
        if (convertRectFrom(button->frame(), button->superview().get()).contains(p)) return button;
    }
    return View::hitTest(p);
}

// --- CLLockNavVC ------------------------------------------------------------------------------

void CLLockNavVC::viewDidLoad() {
    NavigationController::viewDidLoad();
    auto& bar = navigationBar();
    bar->style.titleTextAttributes = {Color::black(), Font::system(17)};
    bar->style.backgroundImage = Image::make("", {});
    bar->style.tintColor = Color::black();
    bar->setBackgroundColor(Color::white());
}

void CLLockNavVC::viewWillAppear(bool animated) {
    NavigationController::viewWillAppear(animated);
    Application::shared().statusBarStyle = 0;
}

// --- Class operations -------------------------------------------------------------------------

bool CLLockVC::hasPwd() {
    return GesturePasswordStore::hasPassword();
}

// Creates and configures without presenting, so `configure` has run before viewDidLoad reads the
// mode and the flags. The opener is kept weakly.
CLLockVCPtr CLLockVC::make(const ViewControllerPtr& vc, const std::function<void(CLLockVC&)>& configure) {
    auto lock = ViewController::create<CLLockVC>();
    lock->vc = vc;
    if (configure) configure(*lock);
    return lock;
}

CLLockVCPtr CLLockVC::lockVC(const ViewControllerPtr& vc, const std::function<void(CLLockVC&)>& configure) {
    auto lock = make(vc, configure);
    // Without an opener nothing is presented, but the caller still gets the configured screen.
    if (vc) vc->present(CLLockNavVC::create(lock), true);
    return lock;
}

CLLockVCPtr CLLockVC::showSettingLockVCInVC(const ViewControllerPtr& vc, SuccessBlock successBlock) {
    // Capturing by reference and moving the block out works because make() calls `configure` at
    // once and does not keep it. The same holds for the other class operations.
    return lockVC(vc, [&](CLLockVC& lock) {
        lock.setTitle(kSetTitle);
        lock.setType(kTypeSet);
        lock.successBlock = std::move(successBlock);
    });
}

CLLockVCPtr CLLockVC::showVerifyLockVCInVC(const ViewControllerPtr& vc, bool canCancel,
                                           ForgetBlock forgetPwdBlock, SuccessBlock successBlock) {
    return lockVC(vc, [&](CLLockVC& lock) {
        lock.setTitle(kVerifyTitle);
        lock.setType(kTypeVerify);
        lock.isCanCancelVerify = canCancel;
        lock.successBlock = std::move(successBlock);
        lock.forgetPwdBlock = std::move(forgetPwdBlock);
    });
}

CLLockVCPtr CLLockVC::showModifyLockVCInVC(const ViewControllerPtr& vc, SuccessBlock successBlock) {
    return lockVC(vc, [&](CLLockVC& lock) {
        lock.setTitle(kModifyTitle);
        lock.setType(kTypeModify);
        lock.successBlock = std::move(successBlock);
    });
}

CLLockVCPtr CLLockVC::appActivelockVC(const ViewControllerPtr& vc,
                                      const std::function<void(CLLockVC&)>& configure) {
    // The defaults are set first and the caller's `configure` runs after them, so it can override
    // any of them, as showAppActiveVerifyLockVCInVC does with isCanCancelVerify.
    auto lock = make(vc, [&](CLLockVC& lock) {
        lock.setType(kTypeVerify);
        lock.isCanCancelVerify = false;
        lock.isAppActiveVerify = true;
        if (configure) configure(lock);
    });
    // Presented without a CLLockNavVC, so this variant has no navigation bar of its own and
    // modifyPwdAction finds nothing to push onto.
    if (vc) vc->present(lock, true);
    return lock;
}

CLLockVCPtr CLLockVC::showAppActiveVerifyLockVCInVC(const ViewControllerPtr& vc, bool canCancel,
                                                    ForgetBlock forgetPwdBlock, SuccessBlock successBlock) {
    return appActivelockVC(vc, [&](CLLockVC& lock) {
        lock.setType(kTypeVerify);
        lock.isCanCancelVerify = canCancel;
        lock.isAppActiveVerify = true;
        lock.successBlock = std::move(successBlock);
        lock.forgetPwdBlock = std::move(forgetPwdBlock);
    });
}

// --- The screen -------------------------------------------------------------------------------

void CLLockVC::setType(int type) {
    // Records the mode and its start message only. The label and the grid get them in
    // dataTransfer, so a call after loading does not reach them. An unknown mode keeps the message
    // already set.
    type_ = type;
    switch (type) {
        case kTypeSet:
            msg = kSetNew;
            break;
        case kTypeVerify:
            msg = kDrawToVerify;
            break;
        case kTypeModify:
            msg = kOldPattern;
            break;
        default:
            break;
    }
}

BarButtonItemPtr CLLockVC::resetItem() {
    // Made on first use and kept, so repeated mismatches put the same item in the bar. The handler
    // holds the screen weakly because the screen owns the item.
    if (!resetItem_) {
        auto weak = weakAs<CLLockVC>();
        resetItem_ = BarButtonItem::withTitle("重设", [weak] {
            if (auto self = weak.lock()) self->setPwdReset();
        });
    }
    return resetItem_;
}

void CLLockVC::loadView() {
    auto main = View::make<CLLockMainView>(Screen::bounds());
    setView(main);
    // Added before the preview, so that it lies behind it as a backing 4 points larger on each
    // side. The empty frames here are filled in by layoutSubviews.
    auto thumbnail = main->add<View>({});
    ll = main->add<CLLockInfoView>({});
    ll->setBackgroundColor(Color::clear());
    label = main->add<CLLockLabel>({}, "label");
    label->textAlignment = TextAlignment::Center;
    lockView = main->add<CLLockView>({}, "lockView");
    lockView->setBackgroundColor(Color::clear());

    // The action area: forget, verify and modify.
    auto area = main->add<View>({});
    const double width = Screen::width();
    auto forget = actionButton(area, {20, 7, 90, 30}, "忘记密码", "forgetBtn");
    forget->addTarget(selfAs<CLLockVC>(), &CLLockVC::forgetPwdAction, TouchUpInside);
    // The three buttons are placed by the screen's width: at 375 points this one starts at 127.5
    // and the modify button at 265.
    auto verify = area->add<MaterialButton>({(width - 120) / 2, 7, 120, 30}, "VerityButton");
    verify->setTitle(kVerifyButtonTitle);
    verify->setTitleColor(kQuestionTitle);
    verify->addTarget(selfAs<CLLockVC>(), &CLLockVC::nextAction, TouchUpInside);
    auto modify = actionButton(area, {width - 110, 7, 90, 30}, "修改密码", "modifyBtn");
    modify->addTarget(selfAs<CLLockVC>(), &CLLockVC::modifyPwdAction, TouchUpInside);

    // The action area and its buttons are held weakly and belong to the view tree. Once vcPrepare
    // removes them they may be gone, which is why each use locks the pointer first.
    thumbnailBgView = thumbnail;
    actionView = area;
    forgetBtn = forget;
    modifyBtn = modify;
    VerityButton = verify;
    main->thumbnailBgView = thumbnail;
    main->infoView = ll;
    main->label = label;
    main->lockView = lockView;
    main->actionView = area;
    main->forgetBtn = forget;
    main->modifyBtn = modify;
}

void CLLockVC::viewDidLoad() {
    ViewController::viewDidLoad();
    automaticallyAdjustsScrollViewInsets = false;
    auto main = std::static_pointer_cast<CLLockMainView>(view());
    main->actionViewAboveGrid = true;
    main->setNeedsLayout();
    // The wrong count is the store's, across screens: a screen opened again does not start it anew.
    if (auto forget = forgetBtn.lock()) forget->setHidden(false);
    // Drops what an earlier screen may have left in memory, so a half-finished new pattern is not
    // carried into this one.
    GesturePasswordStore::removeMemoryValue(GesturePasswordStore::kGestureKey);
    GesturePasswordStore::removeMemoryValue(GesturePasswordStore::kFirstTempKey);
    if (auto modify = modifyBtn.lock()) modify->setHidden(true);
    vcPrepare();
    dataTransfer();
    event();
}

void CLLockVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Application::shared().statusBarStyle = 0;
}

void CLLockVC::vcPrepare() {
    view()->setBackgroundColor(kBackground);
    const double width = Screen::width(), height = Screen::height();
    auto main = std::static_pointer_cast<CLLockMainView>(view());
    if (isAppActiveVerify) {
        // The content starts below the logo instead of at 64: on a 375-point screen the logo is
        // 215 by 120 at y 44, so contentTop becomes 164.
        iconImage = view()->add<ImageView>({(width - 215) / 2, 44, width * 215 / 375, width * 120 / 375});
        iconImage->image = Image::named("wide_logo.png");
        iconImage->contentMode = ContentMode::ScaleAspectFit;
        main->contentTop = iconImage->frame().maxY();
        // The centred strip of the picture with the screen's proportions, drawn at the screen's size.
        backgroundImage = view()->addAt<ImageView>(0, view()->bounds());
        backgroundImage->image = Image::make("bg.png", {width, height}, 1);
        backgroundImage->autoresizingMask = FlexibleWidth | FlexibleHeight;
        backgroundImage->contentMode = ContentMode::Center;
    } else {
        navigationItem.rightBarButtonItems.clear();
        navigationItem.backBarButtonItem = BarButtonItem::withTitle("");
        modifyCurrentTitle = kOldPattern;
        // True for setting, changing and a verification that may be cancelled: these lose the
        // action area and get a way back. A verification that must be passed gets no back button.
        if (type_ != kTypeVerify || isCanCancelVerify) {
            if (auto area = actionView.lock()) {
                area->setHidden(true);
                area->removeFromSuperview();
            }
            // A change screen pushed by modifyPwdAction stops here. It gets no back button that
            // dismisses the whole presentation, and the steps below, including hiding the preview,
            // do not run for it.
            if (isDirectModify) return;
            auto back = Button::create(Button::Type::Custom, {0, 0, 44, 44});
            back->name = "back";
            back->setImage(Image::named("navBar_left_back"));
            back->imageEdgeInsets = {12, 10, 12, 24};
            auto weak = weakAs<CLLockVC>();
            back->addTarget(
                [weak](Control&) {
                    if (auto self = weak.lock()) self->dismiss();
                },
                TouchUpInside);
            navigationItem.setLeftBarButtonItem(BarButtonItem::withView(back));
        }
    }
    // The preview belongs to drawing a new pattern. In the change mode it starts hidden, and
    // verifyPattern shows it once the old pattern was right.
    ll->setHidden(type_ != kTypeSet);
    // With no stored pattern there is nothing to change.
    if (!hasPwd()) {
        if (auto modify = modifyBtn.lock()) modify->removeFromSuperview();
    }
    // In place of the action area, a verification that cannot be cancelled offers a button leading
    // to pattern management or another account. At height 667 it sits at y 567.
    if (type_ == kTypeVerify && !isCanCancelVerify) {
        if (auto area = actionView.lock()) area->setHidden(true);
        questionButton = view()->add<Button>({0, height - 100, width, 50}, "questionButton");
        questionButton->setTitle("遇到问题？");
        questionButton->setTitleColor(kQuestionTitle);
        questionButton->titleLabel()->font = Font::system(16);
        questionButton->addTarget(selfAs<CLLockVC>(), &CLLockVC::questionButtonClicked, TouchUpInside);
    }
}

void CLLockVC::dataTransfer() {
    label->showNormalMsg(msg);
    lockView->setType(type_);
}

// Wires the grid to the label and the store. The screen owns the grid and the grid keeps these
// callbacks, so each holds the screen weakly; a strong capture would keep both alive for good.
void CLLockVC::event() {
    auto weak = weakAs<CLLockVC>();
    auto normal = [weak](const std::string& text) {
        if (auto self = weak.lock()) self->label->showNormalMsg(text);
    };
    auto warning = [weak](const std::string& text) {
        if (auto self = weak.lock()) self->label->showWarnMsg(text);
    };
    lockView->setPWBeginBlock = [normal] { normal(kSetNew); };
    lockView->setPWConfirmlock = [normal] { normal(kDrawAgain); };
    // The drawn length is ignored: the message names the minimum, not what was drawn.
    lockView->setPWSErrorLengthTooShortBlock = [warning](std::size_t) {
        warning(replaced(kTooShort, "%@", std::to_string(CLLockView::kMinLength)));
    };
    lockView->setPWSErrorTwiceDiffBlock = [weak, warning](const std::string&, const std::string&) {
        warning(kDiffer);
        auto self = weak.lock();
        if (!self) return;
        self->ll->setLockInfoType(1);
        // After a mismatch the bar offers a fresh start; setPwdReset takes the item away again.
        self->navigationItem.setRightBarButtonItem(self->resetItem());
    };
    lockView->setPWFirstRightBlock = [weak, normal](const std::string& pattern) {
        normal(kDrawAgain);
        auto self = weak.lock();
        if (!self) return;
        GesturePasswordStore::resetWrongCount();
        // The first drawing is held in memory only. It reaches the stored password through
        // storeNewPattern, after the second drawing agrees.
        GesturePasswordStore::setMemoryValue(GesturePasswordStore::kFirstTempKey, pattern);
        self->ll->setLockInfoType(1);
    };
    lockView->setPWTwiceSameBlock = [weak](const std::string& pattern) {
        if (auto self = weak.lock()) self->storeNewPattern(pattern);
    };
    lockView->verifyPWBeginBlock = [normal] { normal(kDrawToVerify); };
    // The prompt is read when drawing begins, not when this is wired, because verifyPattern
    // changes it from the old pattern's prompt to the new one's.
    lockView->modifyPwdBlock = [weak, normal] {
        if (auto self = weak.lock()) normal(self->modifyCurrentTitle);
    };
    lockView->verifyPwdBlock = [weak](const std::string& pattern) {
        auto self = weak.lock();
        // The result tells the grid whether the pattern was right; a screen that is gone answers
        // false.
        return self && self->verifyPattern(pattern);
    };
}

// Judges a pattern against the stored one. A right one clears the wrong count and either moves a
// change on to the new pattern or reports success; a wrong one is counted, and at the limit leads
// to the end of the session.
bool CLLockVC::verifyPattern(const std::string& pattern) {
    if (GesturePasswordStore::matches(pattern)) {
        GesturePasswordStore::resetWrongCount();
        label->showNormalMsg(kRight);
        if (type_ == kTypeModify) {
            ll->setHidden(false);
            label->showNormalMsg(kSetNew);
            modifyCurrentTitle = kSetNew;
        } else if (type_ == kTypeVerify) {
            // Touches stop so that no further pattern is drawn after success. The screen does not
            // close itself here: leaving is up to the opener's block.
            view()->userInteractionEnabled = false;
            if (successBlock) successBlock(selfAs<CLLockVC>(), pattern);
        }
        return true;
    }
    const auto count = GesturePasswordStore::addWrongAttempt();
    // With a limit of five, the second wrong pattern leaves 3. The count outlives the screen and
    // can pass the limit, so the result is kept from going below 0.
    const auto left = std::max<long long>(0, GesturePasswordStore::kMaxWrongCount - count);
    label->showWarnMsg(replaced(kWrong, "%ld", std::to_string(left)));
    // Not an equality test: a screen reopened with the count already at the limit alerts again on
    // the next wrong pattern.
    if (count >= GesturePasswordStore::kMaxWrongCount) {
        auto weak = weakAs<CLLockVC>();
        // The drop is obtained now, while the alert is being made, and run when the user confirms.
        // It is therefore tied to the session in force at the last wrong pattern. It runs even if
        // the screen has gone by then.
        AlertViewHelp::showAletrViews(kTooManyWrong, shared_from_this(),
                                      [weak, drop = TokenVaild::dropOfCurrentSession()] {
                                          drop();
                                          if (auto self = weak.lock()) self->dismiss();
                                      });
    }
    return false;
}

void CLLockVC::storeNewPattern(const std::string& pattern) {
    GesturePasswordStore::removeMemoryValue(GesturePasswordStore::kFirstTempKey);
    view()->userInteractionEnabled = false;
    // A failed store returns before `successBlock`, so an opener never hears of a pattern that was
    // not kept.
    if (!GesturePasswordStore::setPassword(pattern)) {
        label->showWarnMsg(kNotStored);
        if (notStoredBlock) notStoredBlock(selfAs<CLLockVC>());
        return;
    }
    label->showNormalMsg(kStored);
    if (successBlock) successBlock(selfAs<CLLockVC>(), pattern);
    // Setting leaves the closing to the opener; a change goes back by itself after half a second,
    // which leaves the success message readable. Without a navigation controller the pop does
    // nothing.
    if (type_ != kTypeModify) return;
    std::weak_ptr<NavigationController> nav = navigationController();
    platform::dispatch::after(kPopDelay, [nav] {
        if (auto n = nav.lock()) n->pop(true);
    });
}

// Every way of leaving ends here. The memory value is removed even when the screen has gone in the
// meantime, but `finish` is passed on only while it lives.
void CLLockVC::dismiss(double delay, std::function<void()> finish) {
    auto weak = weakAs<CLLockVC>();
    platform::dispatch::after(delay, [weak, finish = std::move(finish)]() mutable {
        GesturePasswordStore::removeMemoryValue(GesturePasswordStore::kGestureKey);
        // The base class has to be named: the overloads here hide its dismiss, and a plain
        // dismiss(true, ...) would turn `true` into a delay of 1 second and call this method
        // again.
        if (auto self = weak.lock()) self->ViewController::dismiss(true, std::move(finish));
    });
}

// Starts the new pattern over after a mismatch: the first prompt returns, the reset item leaves
// the bar and the grid forgets its drawing.
void CLLockVC::setPwdReset() {
    label->showNormalMsg(kSetNew);
    navigationItem.rightBarButtonItems.clear();
    lockView->resetPwd();
}

void CLLockVC::forgetPwdAction(Control&) {
    dismiss();
    // Unlike the back button, this way out tells the opener, if it gave a block.
    if (forgetPwdBlock) forgetPwdBlock();
}

void CLLockVC::modifyPwdAction(Control&) {
    auto nav = navigationController();
    if (!nav) return;
    auto modify = ViewController::create<CLLockVC>();
    modify->setTitle(kModifyTitle);
    // Set before the push, because viewDidLoad reads it. No callbacks are handed over, so this
    // screen's opener does not hear of the change through them.
    modify->isDirectModify = true;
    modify->setType(kTypeModify);
    nav->push(modify, true);
}

void CLLockVC::questionButtonClicked(Control&) {
    if (Device::systemVersionNumber() < 8.0) {
        // The older sheet reports to this screen as its delegate, so clickedButtonAtIndex has to
        // match the order of the buttons given here.
        ActionSheet::create("", selfAs<LegacyAlert::Delegate>(), AlertViewHelp::kCancel, kManage,
                            {kLoginOther})
            ->showInView(view());
        return;
    }
    auto weak = weakAs<CLLockVC>();
    auto sheet = AlertController::create("", "", AlertController::Style::ActionSheet);
    sheet->addAction(AlertAction::make(kManage, AlertAction::Style::Default, [weak](AlertAction&) {
        if (auto self = weak.lock()) self->manageGesturePassword();
    }));
    sheet->addAction(AlertAction::make(kLoginOther, AlertAction::Style::Default, [weak](AlertAction&) {
        if (auto self = weak.lock()) self->loginOtherAccount();
    }));
    sheet->addAction(AlertAction::make(AlertViewHelp::kCancel, AlertAction::Style::Cancel));
    present(sheet, true);
}

void CLLockVC::clickedButtonAtIndex(LegacyAlert&, int index) {
    // 0 is the manage button and 1 the other account; any other index, such as cancel, does
    // nothing.
    if (index == 0) manageGesturePassword();
    if (index == 1) loginOtherAccount();
}

void CLLockVC::manageGesturePassword() {
    // When no screen can be made for the name, nothing happens and this screen stays.
    if (auto settings = ScreenMakers::make(kSettingsClass)) present(settings, true);
}

void CLLockVC::loginOtherAccount() {
    // The user's choice ends the session in force when made: not a drop bound to an earlier one.
    TokenVaild::defaultTokenVaildHelper()->backToRootViewController();
    dismiss();
}

void CLLockVC::nextAction(Control&) {
    auto button = VerityButton.lock();
    // The title serves as the button's state. If the button has gone, the title is empty and
    // neither branch runs.
    const auto title = button ? button->currentTitle() : std::string();
    auto weak = weakAs<CLLockVC>();
    if (title == kManage) {
        AlertViewHelp::showAletrViews(kManage, shared_from_this(), [weak] {
            if (auto self = weak.lock()) self->dismiss();
        });
    } else if (title == kVerifyButtonTitle) {
        auto alert = AlertController::create("请输入你的登录密码", "");
        alert->addTextField([](TextField& field) { field.secureTextEntry = true; });
        alert->addAction(AlertAction::make("确定"));
        alert->addAction(AlertAction::make(AlertViewHelp::kCancel));
        // The notification goes out before the dismissal and does not depend on the screen still
        // being there.
        alert->addAction(AlertAction::make("忘记密码", AlertAction::Style::Default, [weak](AlertAction&) {
            platform::NotificationCenter::defaultCenter().post(kForgetPassWordNotification);
            if (auto self = weak.lock()) self->dismiss();
        }));
        present(alert, true);
    }
}
