/*
 * Shows a lock's reminder switches and sends them back to the service, with the stored preferences
 * as working copy. Loading writes each kind's value to its preference and builds the rows from
 * there; a switch writes its preference and rebuilds them, and saving turns the preferences into
 * JSON. loadedLock_ names the lock the preferences were read for, and nothing is saved before it
 * is set or when another lock has become current. saving_ blocks a second save until the first is
 * answered.
 */
#include "Classes/ViewControllers/LockSettings/HFRemindSettingViewController.h"

#include <cstdlib>

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/Views/RemindCells.h"
#include "Platform/UIKit/Application.h"
#include "Utils/JsonString.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

// The order here is the order of rows within a section, and switchChanged counts through it to
// find the kind behind a row. The two flags are independent: one picks the section, the other
// tells whether the all-off switch writes the kind. "user_delete" has both false, so it sits in
// the third section and all-off leaves it as it was.
const std::array<HFRemindSettingViewController::Kind, 10> HFRemindSettingViewController::kKinds = {{
    {"lock_longtimes_no_open", "manyDaysNotUnlock_RemindSetting", "多日未开锁", true, true},
    {"lock_no_network", "offWifiNetwork_RemindSetting", "门锁断网", true, true},
    {"key_open_door", "unlockWithKey_RemindSetting", "钥匙开锁", true, true},
    {"door_no_close", "theDoorOfUnlatched_RemindSetting", "门未关好", true, true},
    {"lock_exit", "memberLogOut_RemindSetting", "成员退出", false, true},
    {"user_delete", "delectUser_RemindSetting", "删除成员", false, false},
    {"card_delete", "delectDoorCard_RemindSetting", "删除门卡", false, false},
    {"pwd_manytimes_error", "wrongPasswordForManyTimes_RemindSetting", "多次密码错误", false, true},
    {"lock_broken", "theLeverToRemind_RemindSetting", "暴力撬锁", false, true},
    {"lock_no_power", "lowBatteryAlert_RemindSetting", "低电量提醒", false, true},
}};

namespace {

CellDictionary remindRow(const std::string& title, const std::string& state) {
    return makeCellDictionary({{"nameLabelText", title}, {"switchState", state}});
}

// The integer reading of a stored preference; an absent one reads 0.
long storedNumber(const std::string& key) {
    return std::atol(SaveUserDataHelp::readUserText(key).value_or("0").c_str());
}

void writeSetByAllOff(const char* value) {
    for (const auto& kind : HFRemindSettingViewController::kKinds)
        if (kind.setByAllOff) SaveUserDataHelp::saveLockDetail(value, kind.preferenceKey);
}

}  // namespace

std::shared_ptr<HFRemindSettingViewController> HFRemindSettingViewController::fromOptions(
    const json& options) {
    // A "remindType" that is missing or not an integer, such as the text "2", leaves the screen's
    // default in place.
    auto screen = ViewController::create<HFRemindSettingViewController>();
    if (auto type = options.find("remindType"); type != options.end() && type->is_number_integer())
        screen->remindType = type->get<std::int64_t>();
    screen->hidesBottomBarWhenPushed = true;
    return screen;
}

void HFRemindSettingViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    dataArrayOne.clear();
    dataArrayTwo.clear();
    dataArrayThree.clear();
    const double top =
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
    remindSetTableView = view()->add<TableView>({0, top, Screen::width(), view()->bounds().height() - top},
                                                "remindSetTableView");
    remindSetTableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    remindSetTableView->separatorStyle = TableView::SeparatorStyle::None;
    remindSetTableView->setBackgroundColor(Color::clear());
    remindSetTableView->dataSource = selfAs<TableViewDataSource>();
    remindSetTableView->setDelegate(selfAs<TableViewDelegate>());
    automaticallyAdjustsScrollViewInsets = false;
    // Comes last because the reply fills and reloads the table made above; until then the table
    // has no rows.
    loadData();
}

// A stored "lock_id" wins; a blank or absent one falls back to the current locker's id. The result
// can still be empty, so both loading and saving check it before sending.
std::string HFRemindSettingViewController::getCurrentLockerData() const {
    auto stored = SaveUserDataHelp::readUserText("lock_id");
    if (!StringNull::isBlankString(stored)) return *stored;
    return getCurrentLockerId();
}

// Returns true only for a success. `afterAlert` is handed to the alert, so it does not run for a
// success or for a failure with nothing to show; the caller has to cover those cases itself.
bool HFRemindSettingViewController::judged(const service::Answer& answer, std::function<void()> afterAlert) {
    if (answer) return true;
    if (const auto result = service::refusalToShow(answer))
        AlertViewHelp::showAletrViews(result->message, selfAs<ViewController>(), std::move(afterAlert));
    return false;
}

void HFRemindSettingViewController::loadData() {
    const auto token = SaveUserDataHelp::storedToken();
    const auto lockId = getCurrentLockerData();
    if (!token || lockId.empty()) {
        AlertViewHelp().showAletrViews(kMissingInput, selfAs<ViewController>());
        return;
    }
    showHUB();
    const auto url = serviceURL(kListPath);
    service::send(*this, url, {{"access_token", *token}, {"lock_id", lockId}},
                  [weak = weakAs<HFRemindSettingViewController>(), url, lockId](service::Answer reply) {
                      auto self = weak.lock();
                      if (!self) return;
                      self->hideHUB();
                      // Settings that cannot be read are no settings: nothing shown, stored or sent.
                      const auto data = reply_field::read(url, reply, reply_field::dataObject);
                      if (!self->judged(data)) return;
                      self->showSettings(*data);
                      // Set only once settings were read and shown, so a failed load leaves it
                      // empty and updataData then sends nothing. It takes the id captured with the
                      // request, which stays right even if the current lock changed while waiting.
                      self->loadedLock_ = lockId;
                  });
}

void HFRemindSettingViewController::showSettings(const json& settings) {
    // Kept as the service gave it, so that a save can compare later readings with what the user
    // was shown, not with the edited preferences.
    loaded_ = settings;
    for (const auto& kind : kKinds) {
        // A key absent from the reply is handled as empty text and still written, so a value left
        // from another lock does not survive.
        const auto value = server_reply::textOf(settings, kind.serverKey);
        SaveUserDataHelp::saveLockDetail(transformStr(value.value_or("")), kind.preferenceKey);
    }
    addData();
}

void HFRemindSettingViewController::addData() {
    // The first row has the opposite sense to the others: "1" means that all switchable reminders
    // are off.
    dataArrayOne = {remindRow(kAllOffTitle, allRemindColse() ? "1" : "0")};
    dataArrayTwo.clear();
    dataArrayThree.clear();
    for (const auto& kind : kKinds) {
        auto row = remindRow(kind.title, readNotNullStr(kind.preferenceKey));
        (kind.switchable ? dataArrayTwo : dataArrayThree).push_back(std::move(row));
    }
    remindSetTableView->reloadData();
}

// Looks at switchable kinds only, so the third section does not keep the all-off switch from
// showing on. One switchable kind stored as "1" is enough for false.
bool HFRemindSettingViewController::allRemindColse() {
    for (const auto& kind : kKinds)
        if (kind.switchable && storedNumber(kind.preferenceKey) == 1) return false;
    return true;
}

void HFRemindSettingViewController::otherRemindClose() {
    writeSetByAllOff("0");
}

void HFRemindSettingViewController::otherRemindOpen() {
    writeSetByAllOff("1");
}

// Derives the all-off state from the single kinds and overwrites whatever was stored for it, so
// the two cannot disagree after a switch. Rebuilding the rows then shows the result.
void HFRemindSettingViewController::allCloseSwitchOpen() {
    SaveUserDataHelp::saveLockDetail(allRemindColse() ? "1" : "0", kAllOffKey);
    addData();
}

std::string HFRemindSettingViewController::readNotNullStr(const std::string& key) {
    auto stored = SaveUserDataHelp::readUserText(key);
    // A kind with nothing stored is shown switched on.
    return StringNull::isBlankString(stored) ? "1" : *stored;
}

// Covers each kind in kKinds, the third section's included, under its service key. If the object
// cannot be written as text, "{}" is returned.
std::string HFRemindSettingViewController::joshToStr() {
    json conf = json::object();
    for (const auto& kind : kKinds)
        conf[kind.serverKey] = transformNum(SaveUserDataHelp::readUserText(kind.preferenceKey).value_or(""));
    return dictionaryToJson(conf).value_or("{}");
}

void HFRemindSettingViewController::updataData() {
    // A second call while a save is under way is dropped, so the settings are not sent twice.
    if (saving_) return;
    // Without loaded settings the preferences may belong to another lock or be stale, so the
    // screen leaves without sending them.
    if (!loadedLock_) {
        popScreen();
        return;
    }
    const auto token = SaveUserDataHelp::storedToken();
    const auto lockId = getCurrentLockerData();
    if (!token || lockId.empty()) {
        AlertViewHelp().showAletrViews(kMissingInput, selfAs<ViewController>());
        return;
    }
    // Another lock became the current one under the screen: the preferences are no longer the ones
    // loaded, and this lock's were never read.
    if (lockId != *loadedLock_) {
        popScreen();
        return;
    }
    saving_ = true;
    auto weak = weakAs<HFRemindSettingViewController>();
    std::vector<std::string> keys;
    for (const auto& kind : kKinds) keys.push_back(kind.serverKey);
    // Before sending, the settings are read again and handed over with those shown at loading and
    // the keys to compare. Either `show` takes the newer settings or the last callback sends the
    // user's. saving_ was set before this, so it covers the reading as well as the sending.
    fresh_save::saveUnlessChanged(
        *this,
        {.shown = loaded_,
         .keys = std::move(keys),
         // Read as the save is answered: a failure is told, then the screen goes.
         .read =
             [weak, url = serviceURL(kListPath),
              params = json{{"access_token", *token}, {"lock_id", lockId}}](fresh_save::Reading done) {
                 auto self = weak.lock();
                 if (!self) return;
                 service::send(*self, url, params, [weak, url, done](service::Answer reply) {
                     auto self = weak.lock();
                     if (!self) return;
                     auto data = reply_field::read(url, reply, reply_field::dataObject);
                     // A failed reading is treated like a failed save: saveAnswered tells the user
                     // and releases saving_, then the error is passed on through `done`.
                     if (!data) self->saveAnswered(data);
                     done(data ? platform::Result<fresh_save::Now>(*data)
                               : platform::Result<fresh_save::Now>(data.error()));
                 });
             },
         .show =
             [weak](const json& now) {
                 auto self = weak.lock();
                 if (!self) return;
                 // Released first, because nothing was sent and the user may save again.
                 // showSettings then replaces the preferences, and with them the user's edits, and
                 // also loaded_, so the next save compares with these newer values.
                 self->saving_ = false;
                 self->showSettings(now);
             }},
        [weak, token = *token, lockId] {
            if (auto self = weak.lock()) self->sendSettings(token, lockId);
        });
}

void HFRemindSettingViewController::sendSettings(const std::string& token, const std::string& lockId) {
    showHUB();
    const auto url = serviceURL(kEditPath);
    // The JSON is built here, after the second reading, so it holds the preferences as they are at
    // the moment of sending.
    service::send(*this, url, {{"access_token", token}, {"lock_id", lockId}, {"msg_conf", joshToStr()}},
                  [weak = weakAs<HFRemindSettingViewController>()](service::Answer reply) {
                      auto self = weak.lock();
                      if (!self) return;
                      self->hideHUB();
                      self->saveAnswered(reply);
                  });
}

void HFRemindSettingViewController::saveAnswered(const service::Answer& answer) {
    // Nothing to tell: the settings stay to be saved again.
    if (platform::quiet(answer)) {
        saving_ = false;
        return;
    }
    // Shared by both outcomes: a success pops at once, a failure that is shown pops after its
    // alert. saving_ stays set until then, so no new save can start behind the alert.
    auto pop = [weak = weakAs<HFRemindSettingViewController>()] {
        auto self = weak.lock();
        if (!self) return;
        self->saving_ = false;
        self->popScreen();
    };
    if (judged(answer, pop)) pop();
}

void HFRemindSettingViewController::popScreen() {
    if (auto nav = navigationController()) nav->pop(true);
}

// Going back only leaves; it does not send the changed switches.
void HFRemindSettingViewController::leftNarAction(Control&) {
    popScreen();
}

// --- Switches

void HFRemindSettingViewController::switchChanged(IndexPath path, bool on) {
    const char* value = on ? "1" : "0";
    if (path.section == 0) {
        SaveUserDataHelp::saveLockDetail(value, kAllOffKey);
        // Turning all-off on writes "0" to the kinds it covers, turning it off writes "1". Earlier
        // single choices are not remembered.
        on ? otherRemindClose() : otherRemindOpen();
    } else if (path.section == 1) {
        int row = 0;
        for (const auto& kind : kKinds) {
            // Kinds of the other section are skipped without counting, just as addData left them
            // out of dataArrayTwo. Row 2 is therefore the third switchable kind, wherever it
            // stands in kKinds.
            if (!kind.switchable) continue;
            if (row++ == path.row) SaveUserDataHelp::saveLockDetail(value, kind.preferenceKey);
        }
    } else {
        return;
    }
    // Runs for a single switch too: turning one reminder on while all-off shows on makes
    // allRemindColse() false, and the first row goes back to "0".
    allCloseSwitchOpen();
}

// --- Table

const std::vector<CellDictionary>& HFRemindSettingViewController::rowsOf(int section) const {
    // Any section other than 0 and 1 reads the third list. The reference points into a member that
    // addData refills, so do not keep it past the current call.
    return section == 0 ? dataArrayOne : section == 1 ? dataArrayTwo : dataArrayThree;
}

int HFRemindSettingViewController::numberOfRows(TableView&, int section) {
    return static_cast<int>(rowsOf(section).size());
}

TableViewCellPtr HFRemindSettingViewController::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<HFRemindTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = HFRemindTableViewCell::create(kCellIdentifier);
        cell->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
    }
    const auto& rows = rowsOf(path.section);
    // A reused cell still carries its former row's state, so the separator, the texts, the
    // always-on look and the handler are set on each pass. Background and selection style are the
    // same for all rows and are set once, at creation.
    cell->addSpearatorLineForGrounpCellCount(static_cast<long>(rows.size()), path);
    cell->setModelDic(rows.at(static_cast<std::size_t>(path.row)));
    cell->setAlwaysOn(path.section == 2, Screen::width() - 70);
    // The path is copied into the handler, so it has to be replaced with each reuse or a tap would
    // change the former row's reminder. The screen is held weakly, because it owns the table that
    // shows the cell.
    cell->switchState = [weak = weakAs<HFRemindSettingViewController>(), path](bool on) {
        if (auto self = weak.lock()) self->switchChanged(path, on);
    };
    return cell;
}

ViewPtr HFRemindSettingViewController::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.bounds().width(), kHeaderHeight});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFRemindSettingViewController::viewForFooter(TableView& table, int) {
    auto footer = View::create({0, 0, table.bounds().width(), kFooterHeight});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

void HFRemindSettingViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}

void HFRemindSettingViewController::scrollViewDidScroll(ScrollView&) {
    // The view has no window while it is off screen, and scrolling can still be reported then.
    if (auto window = view()->window()) window->endEditing(true);
}
