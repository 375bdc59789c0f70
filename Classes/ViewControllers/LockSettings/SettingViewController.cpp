/*
 * Shows the older settings menu of a lock as a single table and carries out what its rows ask for.
 * The rows are JSON objects made from the stored user data by olderSettingRows; addData rebuilds
 * them when the view loads and when the address or remark changes. A tap opens the screen named in
 * the row, while the row without a screen that deletes the lock starts a confirmation. Tapping
 * that row resets the lock before the server deletion, a long press goes straight to the server,
 * and both paths meet in deleteLock.
 */
#include "Classes/ViewControllers/LockSettings/SettingViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockActionConfirm.h"
#include "Classes/Domain/LockServerDeletion.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/Views/SettingCells.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr const char* kOlderSettingCellIdentifier = "oneSettingCell";

// The stored text, or the placeholder when it is blank.
std::string storedOr(const char* key, const char* placeholder) {
    auto value = SaveUserDataHelp::readUserText(key);
    // The dereference relies on an absent value counting as blank, so that it takes the
    // placeholder branch.
    return StringNull::isBlankString(value) ? std::string(placeholder) : *value;
}

// Empty parts are left out of the object instead of stored as empty text, so readers must fetch
// "Controller" with a default, as the table code below does.
json olderRow(const std::string& text, const std::string& controller, const std::string& right = {}) {
    json row = {{"userLabelText", text}};
    if (!right.empty()) row["rigthLabelText"] = right;
    if (!controller.empty()) row["Controller"] = controller;
    return row;
}

}  // namespace

// The order here is the order on screen. A manager gets ten rows with the deletion row at index 7,
// a member gets six. Row 0 must stay the lock number, because the table treats index 0 as a plain
// row that cannot be tapped.
std::vector<json> olderSettingRows(bool manager, const OlderSettingValues& values) {
    std::vector<json> rows = {olderRow("门锁编号:  " + values.lockNo, "")};
    rows.push_back(olderRow(values.remark, "LockerRemarkViewController", manager ? "门锁备注" : ""));
    if (manager) rows.push_back(olderRow(values.address, "LocationPickerVC", "门锁地址"));
    rows.push_back(olderRow("设置开锁密码", "SetCustomizePWViewCtr"));
    if (manager) rows.push_back(olderRow("删除门锁所有密码", "ResetLockerSecretViewCtr"));
    rows.push_back(olderRow("校准时间", "LockTimeCalibrationViewCtr"));
    if (manager) {
        rows.push_back(olderRow("门锁系统更新", "UpdateSoftVersionVC"));
        // Has no screen, so a tap is recognised by this text; cellForRow and didSelectRow compare
        // with the same constant.
        rows.push_back(olderRow(SettingViewController::kDeleteLockText, ""));
    }
    rows.push_back(olderRow("开门记录", "HFUnlockRecordsViewCtr"));
    rows.push_back(olderRow("使用帮助", "HFUserHelpViewController"));
    return rows;
}

SettingViewController::~SettingViewController() {
    // The recognizer sits on a cell, which may outlive this screen, so it is taken off here.
    if (longPressRG_) {
        if (auto cell = longPressRG_->view()) cell->removeGestureRecognizer(longPressRG_);
    }
    if (settingTableView) {
        // Cuts the table's links back to this screen, in case something else still holds the
        // table.
        settingTableView->dataSource.reset();
        settingTableView->setDelegate(nullptr);
    }
}

bool SettingViewController::isManager() const {
    // Read from the store at each call, so a changed role takes effect at the next use. An absent
    // value does not equal "20" and counts as a member.
    return SaveUserDataHelp::readUserText("status") == "20";
}

void SettingViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    createNavBarWith("HF_back_button_icon", kTitle, 17, false);
    for (const char* name : {kAddressChangedNotification, kRemarkChangedNotification})
        observe<SettingViewController>(name, &SettingViewController::addData);

    automaticallyAdjustsScrollViewInsets = false;
    settingTableView = view()->add<TableView>(
        {0, kBarHeight, Screen::width(), Screen::height() - kBarHeight - TabBar::kHeight},
        "settingTableView");
    settingTableView->separatorStyle = TableView::SeparatorStyle::None;
    settingTableView->setBackgroundColor(Color::clear());
    settingTableView->dataSource = selfAs<TableViewDataSource>();
    settingTableView->setDelegate(selfAs<TableViewDelegate>());
    // The role is checked once, at load: a user who becomes a manager later gets the hidden
    // gesture when the screen is next created.
    if (isManager()) {
        auto weak = weakAs<SettingViewController>();
        // The screen owns this recognizer, so a strong capture would form a cycle and neither
        // would be freed.
        functionPasswordTap_ = GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto self = weak.lock()) self->addSetFucPW();
        });
        functionPasswordTap_->numberOfTapsRequired = kFunctionPasswordTaps;
        settingTableView->addGestureRecognizer(functionPasswordTap_);
    }
    // Comes last so that the table and its data source are in place for the first reload.
    addData();
}

void SettingViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Set at each appearance and not just at load, since another screen may have changed either
    // bar in between.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
}

void SettingViewController::addData() {
    lockerAddress_ = storedOr("detailAddress", "门锁地址");
    lockerRemark_ = storedOr("remark_name", "门锁备注");
    // Starts from an empty list, so the function-password row added by addSetFucPW is gone after a
    // rebuild until the gesture is made again.
    dataArray_.clear();
    const auto lockNo = SaveUserDataHelp::readUserText("lock_no").value_or("");
    for (auto& row : olderSettingRows(isManager(), {lockNo, lockerRemark_, lockerAddress_}))
        dataArray_.push_back(makeCellDictionary(std::move(row)));
    // The notification observers are registered before the table is created, so this can be
    // reached without one.
    if (settingTableView) settingTableView->reloadData();
}

void SettingViewController::addSetFucPW() {
    // The target screen serves as the row's identity, so repeating the gesture leaves a single
    // entry.
    for (const auto& row : dataArray_)
        if (row->value("Controller", "") == kFunctionPasswordScreen) return;
    // Goes at the end, after the help row, so the indexes of the existing rows do not shift.
    dataArray_.push_back(makeCellDictionary(olderRow("设置功能密码", kFunctionPasswordScreen)));
    settingTableView->reloadData();
}

// --- Table

TableViewCellPtr SettingViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<SettingCenterTableViewCell>(
        table.dequeueReusableCell(kOlderSettingCellIdentifier));
    // Settings that hold for every row are made once, when the cell is created; those that depend
    // on the row are set below on each use, because a dequeued cell still carries the state of its
    // last row.
    if (!cell) {
        cell = SettingCenterTableViewCell::create(kOlderSettingCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
    }
    const auto& row = dataArray_.at(static_cast<std::size_t>(path.row));
    cell->setModelDic(row);
    const bool first = path.row == 0;
    cell->setArrowIsHiden(first);
    cell->setIsCilckEffect(!first);
    auto weak = weakAs<SettingViewController>();
    // Called for the other rows too, with the comparison as a flag, so that a reused cell which
    // once showed the deletion row can be told apart from the one showing it now.
    lock_action::attachDeletePress(longPressRG_, *cell, row->value("userLabelText", "") == kDeleteLockText,
                                   kDeletePressSeconds, [weak] {
                                       if (auto self = weak.lock()) self->normalDeleteLock();
                                   });
    return cell;
}

ViewPtr SettingViewController::viewForHeader(TableView& table, int section) {
    auto clear = View::create({0, 0, table.bounds().width(), heightForHeader(table, section)});
    clear->setBackgroundColor(Color::clear());
    return clear;
}

void SettingViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
    // Skips the lock number in row 0 and an index beyond the current rows.
    if (path.row <= 0 || path.row >= static_cast<int>(dataArray_.size())) return;
    // Copied, not referenced, so that the row stays valid if dataArray_ is rebuilt while the tap
    // is being handled.
    const auto row = dataArray_[static_cast<std::size_t>(path.row)];
    const auto target = row->value("Controller", "");
    json options = json::object();
    if (target == "HFUserHelpViewController") options["isMorvane"] = 1;
    // An empty target gives null without asking ScreenMakers, and a name it cannot make gives null
    // too; both fall through to the deletion check.
    if (auto next = target.empty() ? nullptr : ScreenMakers::make(target, options)) {
        LockTabMenu::push(*this, next, true);
        return;
    }
    // Just the deletion row of a manager gets past here. The role is read again because it may
    // have changed since the rows were built.
    if (!isManager() || row->value("userLabelText", "") != kDeleteLockText) return;
    auto weak = weakAs<SettingViewController>();
    lock_action::olderConfirmThenVerify(kAskDeleteLock, "", "否", "是", [weak] {
        if (auto self = weak.lock()) self->resetLockBeforeDeleteLock();
    });
}

// --- Deleting the lock

void SettingViewController::normalDeleteLock() {
    // One press can report more than once, so the flag keeps a second dialog from opening over the
    // first. It is cleared by the second callback below, and presses are ignored until then.
    if (longPressGestureAlertShowing_) return;
    longPressGestureAlertShowing_ = true;
    auto weak = weakAs<SettingViewController>();
    lock_action::olderConfirmThenVerify(
        kAskServerDelete, "", "否", "是",
        [weak] {
            if (auto self = weak.lock()) self->deleteLock();
        },
        [weak] {
            if (auto self = weak.lock()) self->longPressGestureAlertShowing_ = false;
        });
}

void SettingViewController::resetLockBeforeDeleteLock() {
    auto weak = weakAs<SettingViewController>();
    // The server deletion is passed on as the next step, so it starts when the reset helper calls
    // back and not alongside the reset.
    lock_action::resetLockThenDelete(selfAs<BaseViewController>(), [weak] {
        if (auto self = weak.lock()) self->deleteLock();
    });
}

// Shared last step of the tap and long-press paths. The command cache is cleared from the
// callback, not right after the request is made.
void SettingViewController::deleteLock() {
    auto weak = weakAs<SettingViewController>();
    lock_action::deleteLockOnServer(selfAs<BaseViewController>(), [weak] {
        if (auto self = weak.lock()) self->clearCMDCache();
    });
}

void SettingViewController::clearCMDCache() {
    lock_action::clearCMDCache();
}

void SettingViewController::buttonClicked(Control&) {
    // Pops the navigation controller that LockTabMenu finds for this screen, and does nothing when
    // there is none.
    if (auto nav = LockTabMenu::tabScreenNavigationController(*this)) nav->pop(true);
}
