/*
 * Shows the spoken reminders of the current lock in three table sections and lets the user switch
 * the first one. The preferences sit between service and table: loadData writes them from the
 * reply, addData builds both row lists from them, and cellForRow reads the lists alone. A switch
 * runs in a fixed order: the preference, the lock through the model, the service once the lock has
 * taken the change, and a fresh load in either case. The callbacks hold the screen weakly, so an
 * answer that comes after it has gone is dropped. One flag carried between the steps keeps a
 * failure from being told twice.
 */
#include "Classes/ViewControllers/LockSettings/HFRemindSoundViewController.h"

#include <utility>

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/RemindCells.h"
#include "Platform/UIKit/Application.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

// Position matters: addData puts the first entry in the switchable section and the rest in the
// always-on one, so the operation reminder has to stay first. The server keys of the other four
// are also spelled out in upData, which has to change along with this table.
const std::array<HFRemindSoundViewController::Reminder, 5> HFRemindSoundViewController::kReminders = {{
    {"operation", kOperationKey, "操作提醒 (密码操作、用户/门卡管理)"},
    {"lock_no_power", "lowBatteryAlert_RemindSound", "低电量提醒"},
    {"lock_broken", "theLeverToRemind_RemindSound", "暴力撬锁"},
    {"pwd_manytimes_error", "wrongPasswordForManyTimes_RemindSound", "多次密码错误"},
    {"card_add", "addDoorRemindStep_RemindSound", "添加门卡步骤引导"},
}};

namespace {

constexpr double kSoundFooterRowHeight = HFRemindSoundFooterTableViewCell::kRowHeight;

// Shared by headers and footers. The height passed in has to match what heightForHeader and
// heightForFooter answer for the same section.
ViewPtr plainSectionView(TableView& table, double height, const Color& color) {
    auto view = View::create({0, 0, table.bounds().width(), height});
    view->setBackgroundColor(color);
    return view;
}

}  // namespace

std::shared_ptr<HFRemindSoundViewController> HFRemindSoundViewController::fromOptions(const json&) {
    auto screen = ViewController::create<HFRemindSoundViewController>();
    screen->hidesBottomBarWhenPushed = true;
    return screen;
}

void HFRemindSoundViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    dataArrayOne.clear();
    dataArrayTwo.clear();
    lockerVCModel = HFLockerSoundVCModel::create();
    lockerVCModel->setCurrentViewController(selfAs<ViewController>());
    lockerVCModel->backForFinish = false;
    // The change is done only once the service has it too: this screen says "设置成功" then.
    lockerVCModel->showsSuccess = false;

    const double top =
        createNavBarWith(
            {.title = kTitle, .unlessNavigationBar = true, .titlesScreen = true, .name = "navBarView"})
            .into(navBarView, leftBarButton, titleLabel);
    remindSoundTableView = view()->add<TableView>({0, top, Screen::width(), view()->bounds().height() - top},
                                                  "remindSoundTableView");
    remindSoundTableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    remindSoundTableView->separatorStyle = TableView::SeparatorStyle::None;
    remindSoundTableView->setBackgroundColor(Color::clear());
    remindSoundTableView->dataSource = selfAs<TableViewDataSource>();
    remindSoundTableView->setDelegate(selfAs<TableViewDelegate>());
    automaticallyAdjustsScrollViewInsets = false;
    // The lines are children of the table at fixed positions: the first, at 6.5 with a height of
    // 0.5, ends at 7, just where the header of section 0 ends. A change to a row, header or footer
    // height has to move them too.
    for (double y : kHairlines) {
        auto line = remindSoundTableView->add<View>({0, y, Screen::width(), kLineHeight}, "hairline");
        line->autoresizingMask = FlexibleWidth;
        line->setBackgroundColor(HFColorsHelper::colorForType(4));
    }
    // Comes last because the reply ends in addData, which reloads the table made above. Until then
    // both row lists are empty and only the single row of section 2 exists.
    loadData();
}

// The result can still be empty when neither source has an id: loadData then sends nothing, and
// upData passes no lock id to the model.
std::string HFRemindSoundViewController::lockId() const {
    auto stored = SaveUserDataHelp::readUserText("lock_id");
    if (!StringNull::isBlankString(stored)) return *stored;
    return getCurrentLockerId();
}

// A blank preference counts as on, so a reminder that was never stored shows as on; a stored "0"
// is returned as it is.
std::string HFRemindSoundViewController::readNotNullStr(const std::string& key) {
    auto stored = SaveUserDataHelp::readUserText(key);
    return StringNull::isBlankString(stored) ? "1" : *stored;
}

void HFRemindSoundViewController::loadData() {
    const auto token = SaveUserDataHelp::storedToken();
    const auto lock = lockId();
    // After a failed update already told, a failed reload is most often the same failure (the network
    // gone): it is told once.
    const bool failureTold = std::exchange(updateFailureTold_, false);
    // Leaves before the HUD is shown and without addData, so the rows stay as they were. The told
    // flag is already cleared by now and can't silence some later load.
    if (!token || lock.empty()) return;
    showHUB();
    const auto url = serviceURL(kListPath);
    // Judged here: a transport failure shows the transport's own text.
    service::send(
        *this, url, {{"access_token", *token}, {"lock_id", lock}},
        [weak = weakAs<HFRemindSoundViewController>(), url, failureTold](service::Answer reply) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            auto judged = service::judge(url, reply);
            // A reply that is not JSON is no transport failure: it has the judge's text.
            const auto error =
                reply || reply.error()->domain == service::kNotJsonDomain ? nullptr : reply.error();
            if (judged->isSuccess()) {
                // Without "data" the service holds none for the lock (all on); settings of another
                // type are unreadable, a failed load.
                const auto data = reply_field::read(url, reply, reply_field::optionalDataObject);
                if (data) {
                    for (const auto& reminder : kReminders) {
                        // A key missing from the object reads as an empty text and is stored as
                        // "0", while a reply without the object stores "1" for all five. With
                        // {"operation": "Y"} alone, the first preference becomes "1" and the other
                        // four "0".
                        const auto value = data->is_object() ? server_reply::textOf(*data, reminder.serverKey)
                                                             : std::nullopt;
                        SaveUserDataHelp::saveLockDetail(
                            data->is_object() ? transformStr(value.value_or("")) : "1",
                            reminder.preferenceKey);
                    }
                } else {
                    // Turns unreadable settings into a failure, so that the check below treats
                    // them like a refused request. No preference has been written in this case.
                    judged = service::refusal(data);
                }
            }
            // An alert needs all four: the load failed, no failed update before it was already
            // told, the reply is not a quiet one, and there is a refusal to show.
            if (!judged->isSuccess() && !failureTold && !platform::quiet(reply) &&
                service::refusalToShow(judged)) {
                // A transport failure shows its own text; the judged one otherwise.
                std::string text = judged->message;
                // Set for a transport failure only; one with an empty description falls back to
                // kRequestFailed, so that the alert has a text.
                if (error)
                    text = error->localizedDescription().empty() ? std::string(kRequestFailed)
                                                                 : error->localizedDescription();
                AlertViewHelp::showAletrViews(text, self->selfAs<ViewController>(), nullptr);
            }
            // Runs after a failure as well: the rows then come from the preferences as last
            // stored.
            self->addData();
        },
        {.judge = false});
}

void HFRemindSoundViewController::addData() {
    dataArrayOne.clear();
    dataArrayTwo.clear();
    for (const auto& reminder : kReminders) {
        auto row = makeCellDictionary(
            {{"nameLabelText", reminder.title}, {"switchState", readNotNullStr(reminder.preferenceKey)}});
        (dataArrayOne.empty() ? dataArrayOne : dataArrayTwo).push_back(std::move(row));
    }
    remindSoundTableView->reloadData();
}

void HFRemindSoundViewController::operationSwitched(bool on) {
    // Stored at once, so that a rebuild of the rows in between keeps the switch where the user put
    // it. The load at the end replaces the value when it succeeds.
    SaveUserDataHelp::saveLockDetail(on ? "1" : "0", kOperationKey);
    auto weak = weakAs<HFRemindSoundViewController>();
    // The numbers run against the switch: on sends mode 0, off sends mode 1. The status is ignored
    // because the settings are loaded again after success and failure alike.
    setAudio_mode(on ? 0 : 1, [weak](platform::Status) {
        if (auto self = weak.lock()) self->loadData();
    });
}

void HFRemindSoundViewController::setAudio_mode(std::uint32_t mode, FinishBlock finish) {
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    auto weak = weakAs<HFRemindSoundViewController>();
    lockerVCModel->setLockerAudioMode(mode, lock, [weak, mode, finish](bool ok, platform::ErrorPtr error) {
        auto self = weak.lock();
        if (!self) return;
        if (!ok) {
            // The service is not told, so it keeps its old value; finish still runs, which lets
            // the reload fetch that value.
            if (finish) finish(platform::Failure{std::move(error)});
            return;
        }
        // Mode 1 goes out as "N" and mode 0 as "Y", which transformStr reads back as "0" and "1"
        // on the next load.
        self->upData(mode == 1 ? "N" : "Y", [weak, finish](platform::Status updated) {
            auto self = weak.lock();
            if (!self) return;
            // Done only now that both have it. Otherwise the lock is switched already: say why the
            // service still holds the old value (a lost session has no text: its drop shows its own
            // alert).
            if (updated) {
                self->showDialog(HFLockerSoundVCModel::kSetDone);
            } else if (!updated.error()->description.empty()) {
                AlertViewHelp::showAletrViews(updated.error()->description, self->selfAs<ViewController>(),
                                              nullptr);
                // Has to be set before finish, because finish starts the reload that reads and
                // clears it.
                self->updateFailureTold_ = true;
            }
            if (finish) finish(std::move(updated));
        });
    });
}

void HFRemindSoundViewController::upData(const std::string& operation, FinishBlock finish) {
    json params = {
        {"card_add", "Y"}, {"pwd_manytimes_error", "Y"}, {"lock_broken", "Y"}, {"lock_no_power", "Y"}};
    const auto token = SaveUserDataHelp::storedToken();
    const auto lock = lockId();
    showHUB();
    auto weak = weakAs<HFRemindSoundViewController>();
    // A missing lock id goes as nullopt, not as an empty text. `params` is a local passed by
    // address, so the pointer is good only until upData returns.
    lockerVCModel->requestForLockSoundWithoperation(
        operation, lock.empty() ? std::nullopt : std::optional<std::string>(lock), token, &params,
        [weak, finish](service::Answer answer) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            if (!finish) return;
            // An empty status means success; a failure reaches finish as the refusal made from the
            // answer. The HUD is hidden by then, with or without a finish.
            if (answer) return finish({});
            finish(service::refusal(answer));
        });
}

void HFRemindSoundViewController::popScreen() {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Table

int HFRemindSoundViewController::numberOfRows(TableView&, int section) {
    // Both lists give 0 before the first rows are built, then 1 and 4; the footer section has its
    // one row from the start.
    if (section == 0) return static_cast<int>(dataArrayOne.size());
    if (section == 1) return static_cast<int>(dataArrayTwo.size());
    return 1;
}

double HFRemindSoundViewController::heightForRow(TableView&, IndexPath path) {
    return path.section == 2 ? kSoundFooterRowHeight : HFRemindTableViewCell::kRowHeight;
}

TableViewCellPtr HFRemindSoundViewController::cellForRow(TableView& table, IndexPath path) {
    if (path.section == 2) {
        auto footer = std::dynamic_pointer_cast<HFRemindSoundFooterTableViewCell>(
            table.dequeueReusableCell(kFooterCellIdentifier));
        if (!footer) footer = HFRemindSoundFooterTableViewCell::create(kFooterCellIdentifier);
        footer->setAddPaperEffect(false);
        return footer;
    }
    auto cell = std::dynamic_pointer_cast<HFRemindTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = HFRemindTableViewCell::create(kCellIdentifier);
        cell->setBackgroundColor(Color::white());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
    }
    const auto& rows = path.section == 0 ? dataArrayOne : dataArrayTwo;
    cell->setModelDic(rows.at(static_cast<std::size_t>(path.row)));
    cell->setAlwaysOn(path.section == 1, Screen::width() - 75);
    // Hidden under the last row of a section: with four rows, row 3 gives 3 + 1 == 4. Section 0
    // has a single row, so it is hidden there without the test.
    cell->setIsHideBottomImg(path.section == 0 || path.row + 1 == static_cast<int>(rows.size()));
    // Cells are reused, so the callback is cleared first; otherwise a cell that once stood in
    // section 0 could switch the operation reminder from an always-on row.
    cell->switchState = nullptr;
    if (path.section == 0) {
        cell->switchState = [weak = weakAs<HFRemindSoundViewController>()](bool on) {
            if (auto self = weak.lock()) self->operationSwitched(on);
        };
    }
    return cell;
}

double HFRemindSoundViewController::heightForFooter(TableView&, int section) {
    // The last section ends in an empty gap as tall as a header, the others in a thin line;
    // viewForFooter makes the same choice.
    return section == 2 ? kHeaderHeight : kLineHeight;
}

ViewPtr HFRemindSoundViewController::viewForHeader(TableView& table, int) {
    return plainSectionView(table, kHeaderHeight, Color::clear());
}

ViewPtr HFRemindSoundViewController::viewForFooter(TableView& table, int section) {
    if (section == 2) return plainSectionView(table, kHeaderHeight, Color::clear());
    return plainSectionView(table, kLineHeight, HFColorsHelper::colorForType(4));
}

void HFRemindSoundViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}
