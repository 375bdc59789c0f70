/*
 * Shows one key holder of the current lock and lets the user rename the holder, withdraw the key
 * or send a password. The holder comes from model, while the lock's id, name and address come from
 * the stored user settings, so the right lock must be current before the screen opens. addData
 * turns both into three arrays, one for each table section, and cellForRow reads from them.
 * Withdrawing and sending each ask for confirmation first; their requests run asynchronously.
 */
#include "Classes/ViewControllers/Keys/CommonBasicKeyMassageViewController.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/ChangeUserRemarkNameViewController.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Classes/ViewControllers/Keys/MyUseringKeyVCModel.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/LocationTableViewCell.h"
#include "Classes/Views/SummarizeTableViewCell.h"
#include "Classes/Views/ViewCategories.h"
#include "Utils/KeyLostTimeHelper.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
// These heights serve both heightForRow and the table's fixed height, 0.1 + 70 + 5 + 120 + 5 + 70
// = 270.1. The table does not scroll, so a row made taller without the sum following would be cut
// off.
constexpr double kDetailsLockRowHeight = 70;
constexpr double kDetailsPersonRowHeight = 60;
constexpr double kDetailsWindowRowHeight = 70;
// The three sections' headers and rows.
constexpr double kDetailsTableHeight =
    0.1 + kDetailsLockRowHeight + 5 + 2 * kDetailsPersonRowHeight + 5 + kDetailsWindowRowHeight;
// The values are the table's section numbers, compared directly with path.section, so their order
// is the order on screen.
enum DetailsSection { kLockSection = 0, kPersonSection = 1, kWindowSection = 2 };

// A missing setting and an empty one look the same to callers, which lets withdraw test both with
// empty().
std::string detailsStoredText(const char* key) {
    return SaveUserDataHelp::readUserText(key).value_or("");
}

}  // namespace

std::shared_ptr<CommonBasicKeyMassageViewController> CommonBasicKeyMassageViewController::fromOptions(
    const json& options) {
    auto screen = ViewController::create<CommonBasicKeyMassageViewController>();
    screen->setModel(MyUseringKeyVCModel::holderFromOptions(options));
    return screen;
}

// The table can outlive the screen if something else still holds it, so its links back are cut
// here. It is null when the view never loaded.
CommonBasicKeyMassageViewController::~CommonBasicKeyMassageViewController() {
    if (LockerDetailTableView) {
        LockerDetailTableView->dataSource.reset();
        LockerDetailTableView->setDelegate(nullptr);
    }
}

void CommonBasicKeyMassageViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    view()->userInteractionEnabled = true;
    LockerDetailTableView = view()->add<TableView>(
        {0, NavigationController::kBarHeight, Screen::width(), kDetailsTableHeight}, "LockerDetailTableView");
    LockerDetailTableView->dataSource = selfAs<TableViewDataSource>();
    LockerDetailTableView->setDelegate(selfAs<TableViewDelegate>());
    // Reads the table's frame to place the button, so the table must have been added already.
    createrDelectView();
    createBarbuttonWithLeftImgName("HF_back_button_icon", "下发密码", "授权详情", false);
    addData();
}

void CommonBasicKeyMassageViewController::createrDelectView() {
    LockerDetailTableView->setBackgroundColor(Color::clear());
    LockerDetailTableView->separatorStyle = TableView::SeparatorStyle::None;
    LockerDetailTableView->scrollEnabled = false;
    // Centred 10 points below the table: on a screen 320 wide it starts at x 85.
    delectButton = addFlatButton(
        view(), {(Screen::width() - 150) / 2, LockerDetailTableView->frame().maxY() + 10, 150, 45},
        "delectButton", "取消授权");
    delectButton->addTarget(selfAs<CommonBasicKeyMassageViewController>(),
                            &CommonBasicKeyMassageViewController::delectAction, TouchUpInside);
}

// Rebuilds the three section arrays and reloads the table last, once they agree. A null model is
// treated as an empty holder, giving blank texts rather than a crash.
void CommonBasicKeyMassageViewController::addData() {
    const MyUseringKeyDataModel holder = model ? *model : MyUseringKeyDataModel();
    // The remark wins over the holder's own name; a blank remark falls through to the name, and
    // two blanks give an empty text.
    const std::string name = StringNull::firstNotBlank({holder.remark_user_name, holder.name}).value_or("");
    // The number is dereferenced just when it is not blank, which covers an unset one.
    const std::string phone = StringNull::isBlankString(holder.mobile) ? "" : *holder.mobile;
    bottomArray = {
        makeCellDictionary({{"userHeadImg", "default_changeName"}, {"userContentLabel", name}}),
        makeCellDictionary({{"userHeadImg", "setting_iphonenumber"}, {"userContentLabel", phone}})};
    const auto role = MyUseringKeyVCModel::roleOf(holder);
    const auto address = detailsStoredText("detailAddress");
    const bool noAddress = StringNull::isBlankString(address);
    // An unknown role gives no image name. The address and its placeholder are exclusive: a blank
    // address leaves the bottom text empty and shows the placeholder in its place.
    headArray = {
        makeCellDictionary({{"imgName", role ? std::string(role->imageStem) + "1" : std::string()},
                            {"topLabelName", lock_name::grantedLockName(lock_name::stored())},
                            {"bottomLabelName", noAddress ? std::string() : address},
                            {"bottomPlaceholderLabelName", noAddress ? "房东暂未设置门锁地址" : ""}})};
    dataArray = {makeCellDictionary(
        {{"userHeadImg", "setting_valid_time.png"},
         {"userTaplabel", "开始时间：" + KeyLostTimeHelper::getTime(holder.auth_time_start.value_or(""))},
         {"userBottomLabel", "结束时间：" + KeyLostTimeHelper::getTime(holder.auth_time_end.value_or(""))}})};
    LockerDetailTableView->reloadData();
}

void CommonBasicKeyMassageViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    // The tab bar is hidden at each appearance, since this screen may be shown inside a tab.
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
}

void CommonBasicKeyMassageViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// --- Table

double CommonBasicKeyMassageViewController::heightForRow(TableView&, IndexPath path) {
    return path.section == kLockSection     ? kDetailsLockRowHeight
           : path.section == kPersonSection ? kDetailsPersonRowHeight
                                            : kDetailsWindowRowHeight;
}

// Cells are reused by identifier, so the appearance is set again on each call rather than at
// creation alone. The row is checked against its array before the content is filled in.
TableViewCellPtr CommonBasicKeyMassageViewController::cellForRow(TableView& table, IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (path.section == kLockSection) {
        auto cell =
            std::dynamic_pointer_cast<LocationTableViewCell>(table.dequeueReusableCell("loctionCell"));
        if (!cell) cell = LocationTableViewCell::create("loctionCell");
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setBackgroundColor(Color::clear());
        // The general colour type comes first so that a known role's colour, set after it, has the
        // last word.
        cell->setBgViewColorType(1);
        if (model)
            if (auto role = MyUseringKeyVCModel::roleOf(*model)) cell->setBgViewColor(role->color);
        if (row < headArray.size()) cell->setModelDic(headArray[row]);
        return cell;
    }
    if (path.section == kPersonSection) {
        auto cell =
            std::dynamic_pointer_cast<CommentBasicTableViewCell>(table.dequeueReusableCell("SummarizeCell"));
        if (!cell) cell = CommentBasicTableViewCell::create("SummarizeCell");
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
        cell->setBgHaveColor(true);
        cell->setRigthIsHide(false);
        // True for the phone row, false for the name row above it.
        cell->setIsHidenBottom(row != 0);
        if (row < bottomArray.size()) cell->setModelDic(bottomArray[row]);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SummarizeTableViewCell>(table.dequeueReusableCell("textfCell"));
    if (!cell) cell = SummarizeTableViewCell::create("textfCell");
    cell->setBackgroundColor(Color::clear());
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    if (row < dataArray.size()) cell->setModelDic(dataArray[row]);
    return cell;
}

void CommonBasicKeyMassageViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    // Only the name row reacts, because the remark is the one value that can be edited from here.
    if (path.section != kPersonSection || path.row != 0) return;
    auto editor = ViewController::create<ChangeUserRemarkNameViewController>();
    // The editor gets the same record object, not a copy, so a change made to it there is visible
    // here as well.
    editor->setModel(model);
    if (auto nav = navigationController()) nav->push(editor, true);
}

// --- Withdrawing the key

void CommonBasicKeyMassageViewController::delectAction(Control&) {
    presentAlertWhenPossible("取消授权", "取消授权后，该用户将无法再开启该门锁。确认取消授权？",
                             {"取消", "确认"}, -1,
                             [weak = weakAs<CommonBasicKeyMassageViewController>()](int index) {
                                 auto self = weak.lock();
                                 // "确认" is the second button, index 1; any other answer leaves the
                                 // key alone.
                                 if (self && index == 1) self->withdraw();
                             });
}

void CommonBasicKeyMassageViewController::withdraw() {
    const auto holderId = model ? model->user_id.value_or("") : std::string();
    const auto token = detailsStoredText("token");
    const auto lockId = detailsStoredText("lock_id");
    // An empty holderId also covers a null model, which is why model can be dereferenced below
    // without a further check. The device id is required here although it is not among the
    // parameters built below.
    if (holderId.empty() || detailsStoredText("uniqueIdentification").empty() || token.empty() ||
        lockId.empty())
        return;
    json params = {{"access_token", token}, {"lock_id", lockId}, {"op_type", "1"}, {"rcv_id", holderId}};
    // An unset remark leaves the field out of the request instead of sending it empty.
    if (model->remark_user_name) params["remark_user_name"] = *model->remark_user_name;
    member_request::sendAndClose(*this, serviceURL(kWithdrawPath), params, "0", "删除成功",
                                 kDelectKeyNotification);
}

// --- Sending a password

void CommonBasicKeyMassageViewController::rigthBarAction(Control&) {
    presentAlertWhenPossible("温馨提示", "确认下发密码后，密码会已短信的方式发送给对方，确认继续下发密码？",
                             {"确定", "取消"}, -1,
                             [weak = weakAs<CommonBasicKeyMassageViewController>()](int index) {
                                 auto self = weak.lock();
                                 // Here the confirming button comes first, so index 0 means yes,
                                 // the reverse of the withdrawal question. Reordering the titles
                                 // would need this test changed too.
                                 if (self && index == 0) self->sendPassword();
                             });
}

void CommonBasicKeyMassageViewController::sendPassword() {
    const MyUseringKeyDataModel holder = model ? *model : MyUseringKeyDataModel();
    json params = {{"access_token", detailsStoredText("token")},
                   {"mobile", holder.mobile.value_or("")},
                   {"auth_user_id", holder.user_id.value_or("")}};
    if (holder.name) params["pwd_user_name"] = *holder.name;
    const auto url = serviceURL(kPasswordPath);
    showHUB();
    // Kept as a member so that the model outlives this call while the request runs, and so that a
    // second sending reuses it.
    if (!sendKeyModel_) sendKeyModel_ = std::make_shared<SendKeyVCModel>();
    sendKeyModel_->setCurrentViewController(shared_from_this());
    sendKeyModel_->requestForPWDEditWithlock_id(
        detailsStoredText("lock_id"), "1", params,
        [weak = weakAs<CommonBasicKeyMassageViewController>(), url](std::optional<json> reply,
                                                                    platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            // Hidden before the outcome is examined, so that none of the paths below leaves the
            // progress display up.
            self->hideHUB();
            // The judge has sent the user back to the login screen already.
            if (service::sessionLost(error)) return;
            // A failed request may bring no reply; a null JSON value stands in, so code and
            // message are looked up the same way and the error is passed along with them.
            const json body = reply.value_or(json());
            auto result =
                NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                             server_reply::textOf(body, "rlt_msg"), url, "1", error);
            // A failure shows its message and keeps the screen open, so the user can try again.
            if (!result->isSuccess()) return AlertViewHelp().showAletrViews(result->message, self);
            // The screen is popped from the dialog's callback rather than at once, so the success
            // message is seen first. The callback holds the screen weakly, because it may be gone
            // by then.
            self->showDialog("下发密码成功", kDialogForever,
                             [weak = self->weakAs<CommonBasicKeyMassageViewController>()] {
                                 auto self = weak.lock();
                                 if (!self) return;
                                 if (auto nav = self->navigationController()) nav->pop(true);
                             });
        });
}
