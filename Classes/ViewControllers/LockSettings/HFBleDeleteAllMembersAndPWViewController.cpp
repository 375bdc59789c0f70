/*
 * Builds a three-row table of two warning panels and a button, and runs the deletion that
 * delectType selects. viewDidLoad creates the lock model before the views; the button then starts
 * either the key renewal or the reset followed by the server deletion, both behind a confirmation.
 * Later steps arrive as callbacks that hold the screen weakly, so they stop quietly once it is
 * gone. The lock's id and number are read from the stored user text when a step needs them, not
 * kept in the screen. The reset path and the long press meet in deleteLock, which ends with the
 * phone's own records.
 */
#include "Classes/ViewControllers/LockSettings/HFBleDeleteAllMembersAndPWViewController.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockActionConfirm.h"
#include "Classes/Domain/LockServerDeletion.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Gestures.h"

using namespace platform::ui;

namespace {

// Turns a missing entry into an empty string, so callers need one test for both an absent and an
// empty value.
std::string storedText(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

}  // namespace

std::shared_ptr<HFBleDeleteAllMembersAndPWViewController>
HFBleDeleteAllMembersAndPWViewController::fromOptions(const nlohmann::json& options) {
    // The options are taken before the screen is handed out, because viewDidLoad picks the title,
    // the panels and the long press from delectType and a later change would not rebuild them.
    auto screen = ViewController::create<HFBleDeleteAllMembersAndPWViewController>();
    screen->takeOptions(options);
    return screen;
}

void HFBleDeleteAllMembersAndPWViewController::takeOptions(const nlohmann::json& options) {
    // Only a JSON integer is taken: 1 selects the lock deletion, while the string "1" or a missing
    // key leaves the default 0.
    const auto type = options.find("delectType");
    if (type != options.end() && type->is_number_integer()) delectType = type->get<long long>();
}

// Only the first panel has an illustration here; the empty names make makePanel leave out the
// icons and build the second panel lower.
HFBleDeleteAllMembersAndPWViewController::PanelPictures
HFBleDeleteAllMembersAndPWViewController::panelPictures() const {
    return {"", delectType != 0 ? "HF_lock_setting_reset_lock" : "HF_lock_setting_delete_passwords", "", ""};
}

HFBleDeleteAllMembersAndPWViewController::~HFBleDeleteAllMembersAndPWViewController() {
    // The model exists only after viewDidLoad, so a screen that was never loaded has nothing to
    // close.
    if (setSecretModel_) setSecretModel_->disConnectionLockForFinish(nullptr);
}

void HFBleDeleteAllMembersAndPWViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setSecretModel_ = ResetLockerSecretVCModel::create();
    // shared_from_this needs an owning shared pointer, so this set-up cannot move into a
    // constructor.
    setSecretModel_->setCurrentViewController(shared_from_this());
    setSecretModel_->bleAvailable();
    const std::string title = delectType != 0 ? kTitleDeleteLock : deleteAllTitle();
    if (titlesSystemBar()) setTitle(title);
    // The system bar gets a back button only while it is visible; the screen's own bar below is
    // built in either case.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        createLeftNavBarButton("HF_back_button_icon", "");
    auto bar = createNavBarWith("HF_back_button_icon", title, 17, true);
    bar->name = "navBarView";
    bar->setBackgroundColor(HFColorsHelper::colorForType(1));
    // Must come before addForceDeleteAction, which attaches its gesture to the backOneView created
    // in here.
    createViews();
    if (delectType != 0) addForceDeleteAction();
}

// Also runs when another screen covers this one, so disConnectionLockForFinish can be called
// several times for one model, here and again in the destructor.
void HFBleDeleteAllMembersAndPWViewController::viewDidDisappear(bool animated) {
    HFBaseViewController::viewDidDisappear(animated);
    if (setSecretModel_) setSecretModel_->disConnectionLockForFinish(nullptr);
}

void HFBleDeleteAllMembersAndPWViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFBleDeleteAllMembersAndPWViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// Lays out one panel from fixed offsets. The red point and the detail text are placed from the
// bottom edge and so follow the height: at 170 the detail starts at y 120, just below the
// illustration that ends at 115; at 90 it starts at 40.
ViewPtr HFBleDeleteAllMembersAndPWViewController::makePanel(const std::string& name, const std::string& text,
                                                            const std::string& detail,
                                                            const std::string& icon,
                                                            const std::string& picture) {
    const double width = Screen::width();
    const double height = picture.empty() ? 90 : 170;
    auto panel = View::make<View>({0, 0, width, height});
    panel->name = name;
    panel->setBackgroundColor(Color::white());
    // An icon spans x 15 to 37, so the text moves to 45; on a 375 wide screen the label is then
    // 315 wide instead of 345.
    const double textLeft = icon.empty() ? 15 : 45;
    if (!icon.empty()) panel->add<ImageView>({15, 18, 22, 22}, name + "Img")->image = Image::named(icon);
    auto label = panel->add<Label>({textLeft, 10, width - textLeft - 15, 40}, name + "Label");
    label->numberOfLines = 0;
    label->setText(text);
    label->font = FontHelper::fontWithName(kAppFontName, 15);
    label->textColor = HFColorsHelper::colorForType(2);
    if (!picture.empty())
        panel->add<ImageView>({width / 2 - 30, 55, 60, 60}, name + "Image")->image = Image::named(picture);
    panel->add<ImageView>({15, height - 38, 8, 8}, name + "Point")->image =
        Image::named("HF_add_lock_WIFI_setting_red_point");
    auto lower = panel->add<Label>({30, height - 50, width - 45, 40}, name + "Detail");
    lower->numberOfLines = 0;
    lower->setText(detail);
    // The panel's name also selects the font size, so renaming backOneView would change its look.
    lower->font = FontHelper::fontWithName(kAppFontName, name == "backOneView" ? 14 : 13);
    lower->textColor = HFColorsHelper::colorForType(2);
    addSeparatorLineViewForView(panel);
    return panel;
}

void HFBleDeleteAllMembersAndPWViewController::createViews() {
    const bool deleteLock = delectType != 0;
    const auto pictures = panelPictures();
    backOneView = makePanel("backOneView",
                            deleteLock ? "恢复出厂设置将清除门锁的密钥，并从账号中删除门锁。"
                                       : "删除所有密码将让门锁生成新的密钥。",
                            deleteLock ? "操作时请站在门锁旁边，并打开手机蓝牙。"
                                       : "之前下发的时效密码、一次性密码和自定义密码都将失效。",
                            pictures.oneIcon, pictures.oneCentre);
    backTwoView =
        makePanel("backTwoView", "请谨慎操作", "此操作无法撤销。", pictures.twoIcon, pictures.twoCentre);
    const double width = Screen::width();
    bottomView = View::make<View>({0, 0, width, 65});
    bottomView->name = "bottomView";
    bottomButton = bottomView->add<MaterialButton>({10, 10, width - 20, 45}, "bottomButton");
    bottomButton->setTitle(deleteLock ? kTitleDeleteLock : deleteAllTitle());
    bottomButton->setTitleColor(Color::black());
    setButtonBorderAttribute(bottomButton);
    bottomButton->addTarget(selfAs<HFBleDeleteAllMembersAndPWViewController>(),
                            &HFBleDeleteAllMembersAndPWViewController::bottomButtonAction, TouchUpInside);
    addSeparatorLineViewForView(bottomView);

    // The panels and the button view must exist before the table gets its data source, as
    // cellForRow and heightForRow dereference them without a check.
    contentTableView = view()->add<TableView>({0, kBarHeight, width, view()->bounds().height() - kBarHeight},
                                              "contentTableView");
    contentTableView->setBackgroundColor(Color::clear());
    contentTableView->dataSource = selfAs<HFBleDeleteAllMembersAndPWViewController>();
    contentTableView->setDelegate(selfAs<HFBleDeleteAllMembersAndPWViewController>());
    contentTableView->reloadData();
}

// The rows of all three sections share one reuse identifier, so a recycled cell may still hold
// another section's panel; it is emptied before the right one goes in. The panels themselves live
// in the screen's fields and are only moved between cells.
TableViewCellPtr HFBleDeleteAllMembersAndPWViewController::cellForRow(TableView& table, IndexPath p) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, "Cell");
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    for (auto& sub : cell->contentView()->subviews()) sub->removeFromSuperview();
    const ViewPtr panels[] = {backOneView, backTwoView, bottomView};
    auto& panel = panels[p.section];
    auto frame = panel->frame();
    // The width is taken anew from the screen, while the height stays as built, since heightForRow
    // reports that same height.
    frame.size.width = Screen::width();
    panel->setFrame(frame);
    cell->contentView()->addSubview(panel);
    return cell;
}

// Reads the height makePanel gave the panel, or 65 for the button row, so a change there reaches
// the table without a second list of sizes.
double HFBleDeleteAllMembersAndPWViewController::heightForRow(TableView&, IndexPath p) {
    const ViewPtr panels[] = {backOneView, backTwoView, bottomView};
    return panels[p.section]->frame().size.height;
}

ViewPtr HFBleDeleteAllMembersAndPWViewController::viewForHeader(TableView&, int) {
    // A new view for each call, since several headers and footers are on screen together and a
    // view can have only one superview.
    auto clear = View::make<View>(Rect{});
    clear->setBackgroundColor(Color::clear());
    return clear;
}

ViewPtr HFBleDeleteAllMembersAndPWViewController::viewForFooter(TableView& table, int section) {
    return viewForHeader(table, section);
}

void HFBleDeleteAllMembersAndPWViewController::didSelectRow(TableView& table, IndexPath p) {
    table.deselectRow(p, true);
}

// Values other than 0 and 1 match neither test, so the button starts nothing for them.
void HFBleDeleteAllMembersAndPWViewController::bottomButtonAction(Control&) {
    if (delectType == 1) deleteCurrentLockFromLocalAndServer();
    if (delectType == 0) deleteAllMemebersAndCards();
}

// --- Type 0: the secret renewed and the new key uploaded.

void HFBleDeleteAllMembersAndPWViewController::deleteAllMemebersAndCards() {
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    // The renewal starts only from this callback; the weak pointer keeps a pending dialog from
    // holding the screen alive.
    lock_action::confirmThenVerify(shared_from_this(), {kAskDeleteAll, "删除", "取消", "确定"}, [weak] {
        if (auto self = weak.lock()) self->resetLockerSecret();
    });
}

// Works in two asynchronous steps: the command is requested by lock id, then handed to the model
// together with the lock number. The busy sign covers only the first step.
void HFBleDeleteAllMembersAndPWViewController::resetLockerSecret() {
    const auto lockId = storedText("lock_id");
    // Without a lock id no command can come: the user hears at once instead of a hung busy sign.
    if (lockId.empty()) {
        showDialog(kNoNetwork);
        return;
    }
    showHUB();
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    setSecretModel_->requestForInitKeyCMDForLockId(
        lockId, [weak](platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            auto self = weak.lock();
            if (!self) return;
            // Hidden before the result is examined, so no branch below can leave the busy sign up.
            self->hideHUB();
            if (!command) {
                // The refusal's own description is preferred, with kNoNetwork in its place when it
                // is empty. A failure for which refusalToShow returns nothing ends without a
                // dialog here.
                if (const auto refusal = service::refusalToShow(command))
                    self->showDialog(!refusal->description.empty() ? refusal->description : kNoNetwork);
                return;
            }
            self->setSecretModel_->findLockAndInitKeyPWForIpString(
                storedText("lock_no"), *command, [weak](bool, platform::ErrorPtr) {
                    // Locked again from the weak pointer: capturing the outer self would keep the
                    // screen alive until the model answers.
                    auto self = weak.lock();
                    if (!self) return;
                    // The name comes from a virtual method, so a derived screen reaches its own
                    // listeners through the same code.
                    platform::NotificationCenter::defaultCenter().post(self->deletedNotification());
                    if (auto nav = self->navigationController()) nav->pop(true);
                });
        });
}

// --- Type 1: the lock reset, then deleted on the server and on the phone.

void HFBleDeleteAllMembersAndPWViewController::deleteCurrentLockFromLocalAndServer() {
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    lock_action::confirmThenVerify(shared_from_this(), {kAskDeleteLock, "删除", "否", "是"}, [weak] {
        if (auto self = weak.lock()) self->resetLockBeforeDeleteLock();
    });
}

void HFBleDeleteAllMembersAndPWViewController::resetLockBeforeDeleteLock() {
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    // deleteLock is handed over as the continuation, so it is resetLockThenDelete that decides
    // when the server deletion may begin.
    lock_action::resetLockThenDelete(selfAs<BaseViewController>(), [weak] {
        if (auto self = weak.lock()) self->deleteLock();
    });
}

// The common end of the reset path and the long press. The local clean-up sits in the callback
// given to deleteLockOnServer, so calling this does not by itself purge anything on the phone.
void HFBleDeleteAllMembersAndPWViewController::deleteLock() {
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    lock_action::deleteLockOnServer(
        selfAs<BaseViewController>(),
        [weak] {
            if (auto self = weak.lock()) {
                self->clearCMDCache();
                self->clearLockerIfIsFirstUsedLocker();
            }
        },
        kServerRefused);
}

void HFBleDeleteAllMembersAndPWViewController::clearCMDCache() {
    lock_action::clearCMDCache();
}

void HFBleDeleteAllMembersAndPWViewController::clearLockerIfIsFirstUsedLocker() {
    const auto lockId = storedText("lock_id");
    HFUserFirstUsedLockerDB firstUsed;
    firstUsed.createDataBase();
    auto first = firstUsed.getFirstUsedLocker();
    // The first-used record goes only when it names this lock: with lock 7 current and lock 12
    // recorded, the record stays and only lock 7 leaves the list below.
    if (first && first->Id == lockId) firstUsed.removeFirstUsedLocker();
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    lockers.removeUsedLocker(lockId);
}

// --- The server-only deletion, for a lock that cannot be reached any more.

void HFBleDeleteAllMembersAndPWViewController::addForceDeleteAction() {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->minimumPressDuration = kForcePressSeconds;
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    press->addTarget([weak](GestureRecognizer& g) {
        // A long press reports further states after Began, such as the finger's moves and its
        // lifting; without this test one press would call forceDelete several times.
        auto self = weak.lock();
        if (self && g.state() == GestureRecognizer::State::Began) self->forceDelete();
    });
    backOneView->addGestureRecognizer(press);
}

void HFBleDeleteAllMembersAndPWViewController::forceDelete() {
    // The flag lets one question stand at a time: further presses are dropped until the last
    // callback below clears it.
    if (longPressGestureAlertShowing_) return;
    longPressGestureAlertShowing_ = true;
    auto weak = weakAs<HFBleDeleteAllMembersAndPWViewController>();
    // Goes to deleteLock without the reset step, so the lock need not answer.
    lock_action::olderConfirmThenVerify(
        kAskForceDelete, "", "否", "是",
        [weak] {
            if (auto self = weak.lock()) self->deleteLock();
        },
        [weak] {
            if (auto self = weak.lock()) self->longPressGestureAlertShowing_ = false;
        });
}
