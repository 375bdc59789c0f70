/*
 * Lists the account settings in four sections, opens the screen a row names and signs the user
 * out. addData turns the stored name and number into row dictionaries, cellForRow shows them, and
 * didSelectRow reads the target screen from the same dictionary. The sign-out row names no screen
 * and so leads to a question, then a request, and only after an answer to the clearing of the
 * session on the phone. A separate model class sends the same request for callers that want the
 * answer's data.
 */
#include "Classes/ViewControllers/Account/HFSystemSettingViewCtr.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/AccountRequest.h"
#include "Classes/Views/FormCells.h"
#include "Platform/UIKit/Application.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr const char* kSystemSettingCellID = "titleCell";

json settingRow(const std::string& text, const char* image, const char* screen) {
    json row{{"userLabelText", text}, {"headImg", image}};
    // The key is left out for a row without a screen; didSelectRow reads a missing key as an empty
    // name.
    if (screen) row["Controller"] = screen;
    return row;
}

}  // namespace

std::shared_ptr<HFSystemSettingViewCtr> HFSystemSettingViewCtr::fromOptions(const json& options) {
    auto screen = ViewController::create<HFSystemSettingViewCtr>();
    // The option comes as a number: a missing one counts as 0 and gives false, any other number
    // than 0 gives true.
    screen->isFromFirstUsedLocker = ScreenMakers::intOption(options, "isFromFirstUsedLocker", 0) != 0;
    return screen;
}

void HFSystemSettingViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    createNavBarWith({.title = kTitle, .titlesScreen = true, .name = "navBarView"})
        .into(navBarView, backButton, navBarTitleLabel);
    createLeftNavBarButton("HF_back_button_icon", "");
    // The table comes first because addData reloads it without a null check. The observer is added
    // last for the same reason, as a changed nickname runs addData again.
    createTableView();
    addData();
    observe<HFSystemSettingViewCtr>(kNickNameChanged, &HFSystemSettingViewCtr::changeUserName);
}

void HFSystemSettingViewCtr::createTableView() {
    automaticallyAdjustsScrollViewInsets = false;
    tableView = view()->add<TableView>(
        {0, kBarHeight, Screen::width(), view()->bounds().height() - kBarHeight}, "tableView");
    // The height is taken from the view's bounds at this moment, so the mask lets the table follow
    // later size changes.
    tableView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    tableView->separatorStyle = TableView::SeparatorStyle::None;
    tableView->setBackgroundColor(Color::clear());
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
}

void HFSystemSettingViewCtr::addData() {
    const auto stored = [](const char* key) { return SaveUserDataHelp::readUserText(key).value_or(""); };
    // Sections and positions matter beyond the look: didSelectRow tests section and row for its
    // options and compares the label texts, leading space included. Moving or renaming a row here
    // needs the same change there.
    const std::array<std::vector<json>, 4> rows{{
        {settingRow(" 用户名   " + stored("nickName"), "username_systemSetting",
                    "HFChangeUserNameViewController"),
         settingRow(" 手机号码   " + stored("iphoneNumber"), "iphoneNumber_systemSetting",
                    "HFForgetGestruePassWordViewController")},
        {settingRow(" 登录密码", "logIn_passWord_systemSetting", "HFChangeLogInPassWordViewController"),
         settingRow(" 手势密码", "gestion_passWord_systemSetting", "HFGestruePassWordViewController")},
        {settingRow(" 关于岚启", "about_ZK_systemSetting", "HFHelpAndAboutZKViewController"),
         settingRow(" 关于版本", "versionUpdata_systemSetting", "AboutViewController")},
        {settingRow(" 退出登录", "logOut_systemSetting", nullptr)},
    }};
    for (std::size_t section = 0; section < rows.size(); ++section) {
        // Cleared before filling, since this runs again after a nickname change and would
        // otherwise add the rows a second time.
        dataArrays[section].clear();
        for (const auto& row : rows[section]) dataArrays[section].push_back(makeCellDictionary(row));
    }
    // Reloaded after all four sections are complete, so the table does not count rows of a
    // half-built list.
    tableView->reloadData();
}

void HFSystemSettingViewCtr::changeUserName() {
    addData();
}

void HFSystemSettingViewCtr::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

int HFSystemSettingViewCtr::numberOfRows(TableView&, int section) {
    // at() throws for a section outside the four, where plain indexing would read past the array.
    return static_cast<int>(dataArrays.at(static_cast<std::size_t>(section)).size());
}

ViewPtr HFSystemSettingViewCtr::viewForHeader(TableView& table, int) {
    auto header = View::create({0, 0, table.bounds().width(), 7});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFSystemSettingViewCtr::viewForFooter(TableView& table, int) {
    auto footer = View::create({0, 0, table.bounds().width(), 0.5});
    footer->setBackgroundColor(Color::clear());
    return footer;
}

TableViewCellPtr HFSystemSettingViewCtr::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<HFMembersTableViewCell>(table.dequeueReusableCell(kSystemSettingCellID));
    // Settings that hold for all rows are made once with the cell; what depends on the row is set
    // below on each use, because a recycled cell still shows its former row.
    if (!cell) {
        cell = HFMembersTableViewCell::create(kSystemSettingCellID);
        cell->contentView()->setBackgroundColor(Color::white());
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setCellType(1);
    }
    const auto& rows = dataArrays.at(static_cast<std::size_t>(indexPath.section));
    // The last row of a section hides its bottom line: in a section of two that is row 1, and in
    // the sign-out section row 0.
    cell->setBottomImgIsHide(indexPath.row + 1 == static_cast<int>(rows.size()));
    cell->addSpearatorLineForGrounpCellCount(static_cast<long>(rows.size()), indexPath);
    cell->setModelDic(rows.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void HFSystemSettingViewCtr::didSelectRow(TableView& table, IndexPath indexPath) {
    table.deselectRow(indexPath, false);
    // A reference into dataArrays, which addData clears and refills, so it must not be kept for a
    // later callback.
    const auto& row = *dataArrays.at(static_cast<std::size_t>(indexPath.section))
                           .at(static_cast<std::size_t>(indexPath.row));
    const auto text = row.value("userLabelText", "");
    const auto name = row.value("Controller", "");
    // The event is chosen by the exact label, including its leading space; a label changed in
    // addData alone would stop the count without an error.
    if (text == " 手势密码") StatisticsHelper::clickLogEventWithEventID("060101");
    if (text == " 关于岚启") StatisticsHelper::clickLogEventWithEventID("060102");
    if (text == " 关于版本") StatisticsHelper::clickLogEventWithEventID("060103");
    json options;
    // Two rows need more than a screen name. The about row has to pass webType 1, since that
    // screen loads its page only when a type is set.
    if (indexPath.section == 0 && indexPath.row == 0 && name == "HFChangeUserNameViewController")
        options = {{"changeName", 1}};
    if (indexPath.section == 2 && indexPath.row == 0 && name == "HFHelpAndAboutZKViewController")
        options = {{"webType", 1}};
    auto next = name.empty() ? nullptr : ScreenMakers::make(name, options);
    // A row that yielded a screen ends here even without a navigation controller, so its tap
    // cannot run on into the sign-out question.
    if (next) {
        if (auto nav = navigationController()) nav->push(next, true);
        return;
    }
    StatisticsHelper::clickLogEventWithEventID("050601");
    auto weak = weakAs<HFSystemSettingViewCtr>();
    // Buttons count from 0 in list order, so 1 is "确定"; the cancel button closes the question and
    // changes nothing.
    presentAlertWhenPossible("温馨提示", kLogoutQuestion, {"取消", "确定"}, -1, [weak](int button) {
        auto self = weak.lock();
        if (self && button == 1) self->logOut();
    });
}

void HFSystemSettingViewCtr::logOut() {
    const auto token = SaveUserDataHelp::readUserText("token");
    // Without a token no request can be made, and the token is dereferenced right below.
    if (StringNull::isBlankString(token)) return;
    account_request::submit(*this, kLogoutPath, {{"access_token", *token}, {"source", "24"}},
                            [weak = weakAs<HFSystemSettingViewCtr>()](service::Answer answer) {
                                auto self = weak.lock();
                                // With no answer the method stops before signedOut, so the session
                                // on the phone stays as it was and the user can try again.
                                if (!self || !answer) return;
                                auto out = TokenVaild::create()->signedOut();
                                // leftNothing picks the text, either the plain sign-out message or
                                // the one for data still on the phone. The way back to the login
                                // is handed to the dialog in both cases.
                                self->showDialog(out.leftNothing ? kLoggedOut : TokenVaild::kLeftOnPhone,
                                                 kDialogForever, std::move(out.backToLogin));
                            });
}

// --- HFSystemSettingVCModel --------------------------------------------------------------------

void HFSystemSettingVCModel::userLogoutParam(const json& params,
                                             std::function<void(const json&)> finishBlock) {
    service::send(
        *this, serviceURL(HFSystemSettingViewCtr::kLogoutPath), params,
        [weakScreen = std::weak_ptr<BaseViewController>(service::Owner(*this).screen()),
         finishBlock = std::move(finishBlock)](service::Answer answer) {
            const auto result = service::refusalToShow(answer);
            auto screen = weakScreen.lock();
            json data;
            // The order of the branches matters: result is dereferenced only after it is known to
            // be there. A failed request or a blank message gets the general network text, and any
            // other refusal shows its own message.
            if (answer) {
                data = answer->value("data", json());
            } else if (!result) {
                // Nothing to tell (a lost session has its own alert).
            } else if (result->code == NetWorkRemindResult::kRequestFailed ||
                       StringNull::isBlankString(result->message)) {
                if (screen) screen->showDialog("网络请求出错了", BaseViewController::kDialogForever);
            } else if (screen) {
                AlertViewHelp().showAletrViews(result->message, screen);
            }
            // Called on success and failure alike. After a failure, or when the answer has no
            // "data", the block receives a JSON null, so callers have to test for it.
            if (finishBlock) finishBlock(data);
        });
}
