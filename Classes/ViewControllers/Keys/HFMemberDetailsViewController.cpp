/*
 * Turns one member or card record into a form with an editable remark, and sends the save and
 * delete requests for it. The detail type set in fromOptions decides which of the two record
 * pointers is filled, and with it the title, the rows, the footer and the request behind a button.
 * viewDidLoad prepares the command model, then the footers, then the rows, since the reload at the
 * end of addData needs the footers and the field. A saved remark, a removed member and a deleted
 * card are tied to notifications on which HFMenebersViewController reloads its lists.
 */
#include "Classes/ViewControllers/Keys/HFMemberDetailsViewController.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/ViewControllers/Keys/HFMemberVCModel.h"
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

// Used twice by delectUser: as the op_type sent, and as the argument of sendAndClose where the
// remark request passes "0". Changing it changes both.
constexpr const char* kRemoveOpType = "1";
constexpr double kCardTableHeight = 300;

}  // namespace

std::shared_ptr<HFMemberDetailsViewController> HFMemberDetailsViewController::fromOptions(
    const json& options) {
    auto screen = ViewController::create<HFMemberDetailsViewController>();
    const auto type = ScreenMakers::intOption(options, "menberType", 0);
    screen->setMenberType(type);
    // Without "model" an empty object is used, so the record still exists but has no values. A
    // missing type counts as 0, which has no delete button.
    const json record = options.contains("model") ? options["model"] : json::object();
    // The same split as isCard(). One record pointer is filled and the other stays null, which is
    // why later code tests the pointer before reading it.
    if (type == 1 || type == 2) {
        screen->cardDataModel = std::make_shared<HFCardDataModel>();
        screen->cardDataModel->setValuesForKeys(record);
    } else {
        screen->memberListDataModel = std::make_shared<HFMemberListDataModel>();
        screen->memberListDataModel->setValuesForKeys(record);
    }
    return screen;
}

std::string HFMemberDetailsViewController::screenTitle() const {
    if (isCard()) return "门卡详情";
    return menberType_ == 4 ? "管理员详情" : "成员详情";
}

void HFMemberDetailsViewController::setMenberType(std::int64_t type) {
    // The type is stored first because screenTitle() reads it.
    menberType_ = type;
    setScreenTitle(screenTitle());
}

void HFMemberDetailsViewController::viewDidLoad() {
    HFMemberDetailFormViewController::viewDidLoad();
    tableView->name = "memberDetailTableView";
    // Type 1 gets a table 300 points high; type 2, also a card, keeps the frame it has.
    if (menberType_ == 1) {
        const Rect f = tableView->frame();
        tableView->setFrame({f.x(), f.y(), f.width(), kCardTableHeight});
    }
    vcModel = HFMemberDetailVCModel::create();
    vcModel->setCurrentViewController(shared_from_this());
    vcModel->backForFinish = true;
    // The delete button's title is chosen from the type here, so the type has to be set before the
    // view loads.
    createFooters();
    addData();
}

// --- Views

ViewPtr HFMemberDetailsViewController::footer(const std::vector<MaterialButtonPtr>& buttons) {
    const double width = Screen::width();
    auto view = View::create({0, 0, width, kFooterHeight});
    view->setBackgroundColor(Color::clear());
    view->add<ImageView>({0, 0, width, 0.5})->setBackgroundColor(HFColorsHelper::colorForType(4));
    const double gap = 15;
    // The buttons share the width left after one gap before, between and after them. At width 375,
    // two buttons get (375 - 45) / 2 = 165 each, at x 15 and 195; a single one gets 345.
    const double buttonWidth =
        (width - gap * static_cast<double>(buttons.size() + 1)) / static_cast<double>(buttons.size());
    double x = gap;
    for (const auto& button : buttons) {
        button->setFrame({x, 30, buttonWidth, 44});
        setButtonBorderAttribute(button);
        button->layer()->cornerRadius = 2;
        button->layer()->masksToBounds = true;
        button->setTitleColor(Color::black());
        view->addSubview(button);
        x += buttonWidth + gap;
    }
    return view;
}

void HFMemberDetailsViewController::createFooters() {
    auto self = selfAs<HFMemberDetailsViewController>();
    // Called twice because both footers hold a save button, and in UIKit a view has one superview.
    // Capturing by reference is fine here, as the lambda is not kept after this method.
    auto saveButton = [&](const char* name) {
        auto button = MaterialButton::create();
        button->name = name;
        button->setTitle("保存");
        button->addTarget(self, &HFMemberDetailsViewController::footerSaveButtonAction, TouchUpInside);
        return button;
    };
    footerSaveButtonOne = saveButton("footerSaveButtonOne");
    footerSaveButtonTwo = saveButton("footerSaveButtonTwo");
    footerDelectButton = MaterialButton::create();
    footerDelectButton->name = "footerDelectButton";
    footerDelectButton->setTitle(menberType_ == 2 ? "删除门卡" : "删除用户");
    footerDelectButton->addTarget(self, &HFMemberDetailsViewController::footerDelectButtonAction,
                                  TouchUpInside);
    // Both footers are kept in fields, so viewForFooter picks one by type and builds nothing
    // during a reload.
    footerBackViewOne = footer({footerSaveButtonOne});
    footerBackViewTwo = footer({footerSaveButtonTwo, footerDelectButton});
}

ViewPtr HFMemberDetailsViewController::viewForFooter(TableView&, int) {
    return hasDeleteButton() ? footerBackViewTwo : footerBackViewOne;
}

// Makes the field before the rows, since the reload at the end asks fieldForRow for it. Row 0 is
// the remark for both kinds of record; a person has a second row for the phone number.
void HFMemberDetailsViewController::addData() {
    remarkFiled = makeField("remarkFiled", kRemarkTag, HFColorsHelper::colorForType(2));
    remarkFiled->textAlignment = TextAlignment::Left;
    // The limit comes from the same kRemarkWidth that changerNickName checks again before saving.
    remarkFiled->setLimit(remarkLimit(kRemarkWidth));
    showRemark();
    if (isCard()) {
        dataArray = {makeCellDictionary({{"LeftLabelText", "门卡备注:"},
                                         {"typeLabelText", "门卡"},
                                         {"centerLabelText", ""},
                                         {"iconImg", "remark_member"},
                                         {"HFTextFiled", "remarkFiled"}})};
    } else {
        // The conditional yields a temporary, either a copy of the record or an empty one, and the
        // const reference keeps it alive to the end of the block.
        const auto& member = memberListDataModel ? *memberListDataModel : HFMemberListDataModel();
        dataArray = {makeCellDictionary({{"LeftLabelText", "用户备注:"},
                                         {"typeLabelText", menberType_ == 4 ? "管理员" : "成员"},
                                         {"centerLabelText", ""},
                                         {"iconImg", "remark_member"},
                                         {"HFTextFiled", "remarkFiled"}}),
                     makeCellDictionary({{"LeftLabelText", "电话号码:"},
                                         {"typeLabelText", ""},
                                         {"centerLabelText", "  " + member.mobile.value_or("")},
                                         {"iconImg", "iphoneNumber_member"}})};
    }
    tableView->reloadData();
}

void HFMemberDetailsViewController::showRemark() {
    if (isCard()) {
        const auto& card = cardDataModel ? *cardDataModel : HFCardDataModel();
        // A card without a remark shows its name, and an empty field if that is blank too.
        remarkFiled->setText(StringNull::firstNotBlank({card.remark_name, card.name}).value_or(""));
    } else {
        const auto& member = memberListDataModel ? *memberListDataModel : HFMemberListDataModel();
        // A person falls back from remark to name to phone number. With no remark and no name, a
        // mobile of "123" puts "123" in the field, and saving untouched submits it as the
        // nickname.
        remarkFiled->setText(
            StringNull::firstNotBlank({member.remark_user_name, member.name, member.mobile}).value_or(""));
    }
}

void HFMemberDetailsViewController::configureCell(HFMemberDetailTableViewCell& cell, int row) {
    cell.setIsCilckEffect(false);
    // Hides the type label on the phone row for type 0; for types 3 and 4 that row keeps the label
    // with its empty text.
    cell.setIsHideTypeLabel(menberType_ == 0 && row == 1);
}

void HFMemberDetailsViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, true);
}

// --- Saving the remark

void HFMemberDetailsViewController::footerSaveButtonAction(Control&) {
    changerNickName(isCard() ? "D" : "P");
}

// Checks the text, collects the ids, then hands over to fresh_save with two callbacks: one shows a
// record that has changed, the other sends the new remark. The checks return early, so nothing is
// read or sent for a rejected text.
void HFMemberDetailsViewController::changerNickName(const std::string& type) {
    const auto nickname = remarkFiled->text();
    const auto width = convertToInt(nickname);
    if (width == 0 || StringNull::isBlankString(nickname)) return alert("备注名不能为空");
    if (width > kRemarkWidth) return alert("备注名过长");
    // Stays empty when there is no record or the record has no id; it is then sent as an empty
    // string.
    const auto target = isCard() ? (cardDataModel ? cardDataModel->ID : std::nullopt)
                                 : (memberListDataModel ? memberListDataModel->user_id : std::nullopt);
    // The stored lock id comes first, and the current lock's id stands in when it is blank.
    auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    if (StringNull::isBlankString(lockId)) lockId = getCurrentLockerId();
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    if (token.empty() || lockId.empty() || type.empty()) return alert("备注名不能为空");
    // The lock the remark belongs to goes too: a member's remark is per lock.
    const nlohmann::json params = {{"access_token", token},
                                   {"type", type},
                                   {"nickname", nickname},
                                   {"to_user_id", target.value_or("")},
                                   {"lock_id", lockId}};
    const bool card = isCard();
    // The cast gives both arms one pointer type. The raw pointer is read just once, while the
    // arguments below are built, so it need not outlive a record that the show callback replaces.
    const BaseModel* shown =
        card ? static_cast<const BaseModel*>(cardDataModel.get()) : memberListDataModel.get();
    auto weak = weakAs<HFMemberDetailsViewController>();
    // The remark key alone is named for the comparison. The row is looked up in the same list the
    // members tab loads, by "id" for a card and by "user_id" for a person.
    fresh_save::saveUnlessChanged(
        *this,
        {.shown = shown ? shown->textValues() : json::object(),
         .keys = {card ? "remark_name" : "remark_user_name"},
         .read = fresh_save::rowOf(*this, card ? HFMemberVCModel::kCardsPath : HFMemberVCModel::kMembersPath,
                                   {{"lock_id", lockId}}, card ? "id" : "user_id", target.value_or("")),
         .show =
             [weak, card](const json& now) {
                 // The reply may come after the screen has gone, so the callback holds it weakly.
                 auto self = weak.lock();
                 if (!self) return;
                 if (card) {
                     // A new record replaces the old one, so values missing from the fresh row do
                     // not linger.
                     self->cardDataModel = std::make_shared<HFCardDataModel>();
                     self->cardDataModel->setValuesForKeys(now);
                 } else {
                     self->memberListDataModel = std::make_shared<HFMemberListDataModel>();
                     self->memberListDataModel->setValuesForKeys(now);
                 }
                 // Overwrites what the user typed with the remark just read.
                 self->showRemark();
             }},
        [weak, params] {
            // The params were built at the tap, so the text sent is the one checked then, even if
            // the field has been edited meanwhile.
            if (auto self = weak.lock())
                member_request::sendAndClose(*self, serviceURL(kNickEditPath), params, "0", "修改成功",
                                             kChangUserNickNameSuccessNotification);
        });
}

// --- Deleting

void HFMemberDetailsViewController::footerDelectButtonAction(Control&) {
    auto weak = weakAs<HFMemberDetailsViewController>();
    // Types 2 and 3 are handled, the same two for which hasDeleteButton() is true; other types do
    // nothing here.
    if (menberType_ == 3) {
        StatisticsHelper::clickLogEventWithEventID("060510");
        presentAlertWhenPossible("温馨提示", "确定删除成员！", {"取消", "确定"}, -1, [weak](int index) {
            if (auto self = weak.lock(); self && index == 1) self->delectUser();
        });
    } else if (menberType_ == 2) {
        StatisticsHelper::clickLogEventWithEventID("060512");
        // Put into the alert's title: a remark "A1" gives "确定删除门卡A1!", and a missing one leaves
        // the question without a name. Index 1 in the answer is "确定", the second title in the
        // list.
        const auto remark = cardDataModel ? cardDataModel->remark_name.value_or("") : std::string();
        presentAlertWhenPossible("确定删除门卡" + remark + "!", "删除门卡，要求手机距离门锁2米之内",
                                 {"取消", "确定"}, -1, [weak](int index) {
                                     if (auto self = weak.lock(); self && index == 1) self->deleteCard();
                                 });
    }
}

// Uses the stored lock id alone, without the fallback of changerNickName, and stops with an alert
// if the id or the token is empty.
void HFMemberDetailsViewController::delectUser() {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    if (lockId.empty() || token.empty()) return alert("输入不能为空");
    const auto& member = memberListDataModel ? *memberListDataModel : HFMemberListDataModel();
    // The remark sent is the field's current text, saved or not, then the record's remark, then
    // its name.
    member_request::sendAndClose(
        *this, serviceURL(kRemovePath),
        {{"access_token", token},
         {"lock_id", lockId},
         {"op_type", kRemoveOpType},
         {"remark_user_name",
          StringNull::firstNotBlank({remarkFiled->text(), member.remark_user_name, member.name})
              .value_or("")},
         {"rcv_id", member.user_id.value_or("")}},
        kRemoveOpType, "已完成删除，大约2小时内生效！", kDelectSuccessNotification);
}

// Works in two steps: the model requests a delete command for the lock and card, and the reply's
// command is then passed to deleteCMDModel.
void HFMemberDetailsViewController::deleteCard() {
    // Null when the current lock is not an HFUserLockerModel; it is passed on as it is.
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    const auto deviceId = cardDataModel ? cardDataModel->ID.value_or("") : std::string();
    // The callbacks need the model, not the screen, and hold it weakly so that a pending request
    // does not keep it alive.
    auto weakModel = vcModel->weakAs<HFMemberDetailVCModel>();
    vcModel->requestForDeleteCardCMDWithLock(
        lock, deviceId,
        [weakModel, lock, deviceId](platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            auto model = weakModel.lock();
            // With the model released or the command request failed, the deletion ends here and no
            // notification is posted.
            if (!model || !command) return;
            // The notification goes out after a reported deletion alone, so the members list does
            // not reload for a failed one.
            model->deleteCMDModel(lock, *command, deviceId, [](bool deleted, platform::ErrorPtr) {
                if (deleted)
                    platform::NotificationCenter::defaultCenter().post(kDelecCardSuccessNotification);
            });
        });
}
