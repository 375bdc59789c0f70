/*
 * Shows the current lock's details and keeps the stored copy of them up to date. The refresh
 * header starts loadData, which takes the lock id and login from the user store; showReply checks
 * the answer, writes the lock's fields back to that store and calls addData, which rebuilds the
 * row arrays and reloads the table. The table methods read only those arrays and isHuoseLandlord,
 * so the sections stay empty until a first reply has been read. modelArray keeps the record behind
 * the rows for the one-time password screen.
 */
#include "Classes/ViewControllers/Home/SummarizeViewController.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockAddress.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/LocationTableViewCell.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Classes/Views/SummarizeTableViewCell.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/KeyLostTimeHelper.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;
using server_reply::textOf;

namespace {

constexpr const char* kSummarizeViewURL = "%@lock/view.do";
// Notifications match on the whole name, so the blank at the end of the last one is part of it and
// must not be trimmed.
const char* const kSummarizeReloadNotifications[] = {"changeLockerNameOrLockerRemarkSucessNotification",
                                                     "changeLockerAddressSucessNotification",
                                                     "ZKDelectSuccessNotificationName "};  // ends in a blank

// Missing, empty and whitespace-only text all count as blank: for "" as for " \t" the search finds
// no other character and returns npos.
bool blankText(const std::optional<std::string>& text) {
    return !text || text->find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// Ties the members declared in this class to their reply keys. Fields that showReply also uses,
// such as name, status and allow_auth, come from the base record.
BaseModel::FieldList SummarizeDataModel::ownFields() {
    using M = SummarizeDataModel;
    return {textField<M>("region_code", &M::region_code),
            textField<M>("address", &M::address),
            textField<M>("house_code", &M::house_code),
            textField<M>("house_id", &M::house_id),
            textField<M>("room_code", &M::room_code),
            textField<M>("door_type", &M::door_type),
            textField<M>("install_type", &M::install_type),
            textField<M>("lock_kind", &M::lock_kind),
            textField<M>("comu_status", &M::comu_status),
            textField<M>("lock_status", &M::lock_status),
            textField<M>("anti_lock_status", &M::anti_lock_status),
            textField<M>("door_status", &M::door_status),
            textField<M>("auth_type", &M::auth_type)};
}

SummarizeViewController::~SummarizeViewController() {
    // With several base classes the address can depend on the pointer's type; the cast picks the
    // ViewController part as the observer to remove.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    // The table exists only once viewDidLoad has run, and a screen can be destroyed before that.
    if (summarizeTableView) detachTable(*summarizeTableView);
}

void SummarizeViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    const double top = kBarHeight;
    // Besides the bar at the top, 49 points stay free at the bottom: with a 64-point bar, a
    // 667-point screen leaves the table 554.
    summarizeTableView = view()->add<TableView>({0, top, Screen::width(), Screen::height() - top - 49},
                                                "summarizeTableView", TableView::Style::Grouped);
    summarizeTableView->separatorStyle = TableView::SeparatorStyle::None;
    summarizeTableView->setBackgroundColor(Color::clear());
    summarizeTableView->dataSource = selfAs<TableViewDataSource>();
    summarizeTableView->setDelegate(selfAs<TableViewDelegate>());
    // The screen holds the table, the table its header and the header this block, so a strong
    // pointer here would close a ring and none of them would be freed.
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<SummarizeViewController>()] {
        if (auto self = weak.lock()) self->loadData();
    });
    summarizeTableView->addRefreshControl(header);
    // loadData is called from the header's block alone, so the first load depends on this call as
    // well, and the header has to be on the table by then.
    header->beginRefreshing();
    for (const char* name : kSummarizeReloadNotifications)
        observe(name, &SummarizeViewController::refreshNow);
}

void SummarizeViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void SummarizeViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // Stops only the header's animation; an answer that still arrives goes through showReply as
    // usual.
    if (auto header = summarizeTableView->refreshControl()) header->endRefreshing();
}

void SummarizeViewController::refreshNow() {
    if (auto header = summarizeTableView->refreshControl()) header->beginRefreshing();
}

void SummarizeViewController::buttonClicked(Control&) {
    auto tabs = tabBarController();
    // Inside a tab controller the pop happens on the navigation controller holding the tabs, so
    // the whole tab screen leaves and not just this tab.
    if (auto nav = tabs ? tabs->navigationController() : navigationController()) nav->pop(true);
}

void SummarizeViewController::loadData() {
    std::string values[4];
    const char* keys[] = {"lock_id", "uniqueIdentification", "userId", "token"};
    // All four values must be present, though only the token (index 3) and the lock id (index 0)
    // are sent. The first missing one stops the header, shows the alert and ends the load without
    // a request, so the order of the keys must stay in step with the indexes below.
    for (int i = 0; i < 4; ++i) {
        values[i] = SaveUserDataHelp::readUserText(keys[i]).value_or("");
        if (values[i].empty()) {
            if (auto header = summarizeTableView->refreshControl()) header->endRefreshing();
            AlertViewHelp().showAletrViews("其他错误", shared_from_this());
            return;
        }
    }
    service::send(*this, serviceURL(kSummarizeViewURL), {{"access_token", values[3]}, {"lock_id", values[0]}},
                  [weak = weakAs<SummarizeViewController>()](service::Answer reply) {
                      if (auto self = weak.lock()) self->showReply(reply);
                  });
}

void SummarizeViewController::showReply(const service::Answer& reply) {
    // Done before any return, so the header stops for a good reply, a refusal and an unreadable
    // answer alike.
    if (auto header = summarizeTableView->refreshControl()) header->endRefreshing();
    // The key window is stored for the lock: one that cannot be read would stand for another key.
    const auto read = reply_field::read(serviceURL(kSummarizeViewURL), reply, [](const json& body) {
        return reply_field::objectWithTimes(reply_field::dataObject(body), "data", reply_field::keyWindow());
    });
    // Leaves before anything is cleared or stored, so a failed load keeps the earlier rows and the
    // stored lock. The alert appears only if there is a refusal to show.
    if (!read) {
        if (const auto refusal = service::refusalToShow(read))
            AlertViewHelp().showAletrViews(refusal->message, shared_from_this());
        return;
    }
    const json& data = *read;
    // Keeps the array at one record at most, matching the single row of the last section, whose
    // row number didSelectRow uses as the index here.
    modelArray.clear();
    auto model = SummarizeDataModel::modelWithDictionary(data);
    model->setValuesForKeys(data);
    // Read by hand because the member's name differs from the reply key "description".
    model->lockDescription = textOf(data, "description");
    const auto start = textOf(data, "auth_time_start"), end = textOf(data, "auth_time_end");
    // Pairs each store key with its value; a field missing from the reply is passed on as none,
    // not skipped. Some keys differ from the reply's, such as "lock_name" for name, and readers
    // must use "lockerStratTime" exactly as spelled here.
    const std::pair<const char*, std::optional<std::string>> stored[] = {
        {"lock_name", model->name},         {"lock_no", model->lock_no}, {"allow_auth", model->allow_auth},
        {"status", model->status},          {"lockerStratTime", start},  {"lockerEndTime", end},
        {"remark_name", model->remark_name}};
    for (const auto& [key, value] : stored) SaveUserDataHelp::saveUserMessage(value, key);
    // The address is filed under the lock id read from the store at this moment, not under one
    // taken from the reply.
    lock_address::store(SaveUserDataHelp::readUserText("lock_id"), model->region_code, model->address);
    // Status is tested first and wins: "20" with allow_auth "Y" gives 1, not 2. A missing field
    // equals none of the texts, and if no test matches the number stays as it was, 0 before the
    // first reply.
    if (model->status == "20")
        isHuoseLandlord = 1;
    else if (model->allow_auth == "Y")
        isHuoseLandlord = 2;
    else if (model->allow_auth == "N")
        isHuoseLandlord = 3;
    modelArray.push_back(model);
    // A missing time is handed to getTime as empty text, and a missing power becomes "-1", so
    // addData always has texts to show.
    addData(textOf(data, "remark_name"), model->address, KeyLostTimeHelper::getTime(start.value_or("")),
            KeyLostTimeHelper::getTime(end.value_or("")), model->name, model->power.value_or("-1"));
}

// Gives each of the three sections exactly one row. The arrays must be complete before reloadData,
// because the table then asks numberOfRows and cellForRow, which read them.
void SummarizeViewController::addData(const std::optional<std::string>& remark,
                                      const std::optional<std::string>& address, const std::string& startTime,
                                      const std::string& endTime, const std::optional<std::string>& name,
                                      const std::string& power) {
    // Exactly one of the two address labels gets text: an address of two blanks leaves the label
    // empty and shows kNoAddress, while a real one fills the label and empties the placeholder.
    const bool noAddress = blankText(address);
    headArray = {
        makeCellDictionary({{"imgName", SaveUserDataHelp::userLeftHeadImageFor(false).value_or("")},
                            {"topLabelName", lock_name::settingsName({.remark = remark, .name = name})},
                            {"bottomLabelName", noAddress ? std::string() : *address},
                            {"bottomPlaceholderLabelName", noAddress ? kNoAddress : ""},
                            {"rightLabelName", power}})};
    dataArray = {makeCellDictionary({{"userHeadImg", "setting_valid_time"},
                                     {"userTaplabel", "开始时间：" + startTime},
                                     {"userBottomLabel", "结束时间：" + endTime}})};
    bottomArray = {makeCellDictionary(
        {{"allCellImageName", "setting_aiffem_passWord"}, {"allCellLabelContent", "一次性密码"}})};
    summarizeTableView->reloadData();
}

int SummarizeViewController::numberOfRows(TableView&, int section) {
    // Any section other than 0 and 1 counts as the last one, here and in cellForRow, so a further
    // section would need its own case in both.
    const auto& rows = section == 0 ? headArray : section == 1 ? dataArray : bottomArray;
    return static_cast<int>(rows.size());
}

TableViewCellPtr SummarizeViewController::cellForRow(TableView& table, IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (path.section == 0) {
        auto cell =
            std::dynamic_pointer_cast<LocationTableViewCell>(table.dequeueReusableCell("loctionCell"));
        if (!cell) cell = LocationTableViewCell::create("loctionCell");
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setBackgroundColor(Color::clear());
        cell->setBgViewColorType(isHuoseLandlord);
        if (auto color = HFColorsHelper::userRoleColor()) cell->setBgViewColor(*color);
        // at() throws for a row beyond the array instead of reading past its end, so the arrays
        // must not shrink without a reload.
        cell->setModelDic(headArray.at(row));
        return cell;
    }
    if (path.section == 1) {
        auto cell = std::dynamic_pointer_cast<SummarizeTableViewCell>(table.dequeueReusableCell("textfCell"));
        if (!cell) cell = SummarizeTableViewCell::create("textfCell");
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setModelDic(dataArray.at(row));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<AllTableViewCell>(table.dequeueReusableCell("SummarizeCell"));
    if (!cell) cell = AllTableViewCell::create("SummarizeCell");
    cell->setBackgroundColor(Color::clear());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setArrowIsHidden(false);
    cell->setBottomIsHidden(true);
    cell->setTitleIsBlack(true);
    cell->setIsCilckEffect(true);
    cell->setAddPaperEffect(true);
    cell->setModelDic(bottomArray.at(row));
    return cell;
}

ViewPtr SummarizeViewController::viewForHeader(TableView&, int) {
    auto header = View::create();
    header->setBackgroundColor(Color::clear());
    return header;
}

void SummarizeViewController::didSelectRow(TableView& table, IndexPath path) {
    // Deselects before the checks, so the row does not stay marked when one of them ends the
    // method.
    table.deselectRow(path, false);
    if (path.section != 2) return;
    // An access time that does not pass ends the tap here, before a screen is made.
    if (!SaveUserDataHelp::validateUserActionTimeWithAlert(true, "下发一次性密码")) return;
    const auto row = static_cast<std::size_t>(path.row);
    if (row >= modelArray.size()) return;
    // The next screen gets the record as text values, not the shared object, and the maker may
    // return no screen, hence the test of sendKey before the push.
    auto sendKey = ScreenMakers::make("SendKeyViewController",
                                      {{"sendkeyType", 0}, {"model", modelArray[row]->textValues()}});
    auto tabs = tabBarController();
    if (auto nav = tabs ? tabs->navigationController() : navigationController(); nav && sendKey)
        nav->push(sendKey, true);
    // Reached only for the one-time password row, after both the time check and the record check
    // have passed.
    StatisticsHelper::clickLogEventWithEventID("040301");
}
