/*
 * Edits a single name in one of two modes, the user's nickname or a lock's remark; changeName
 * picks the limit, the keys, the paths and the notification. Loading fills the field from the
 * local store and remembers the stored value in shown_. Saving checks the input, then gives shown_
 * to fresh_save, which either shows a newer value through showName or goes on to send. An accepted
 * change updates the local data and is announced by a dialog, whose closing leaves the screen and
 * posts the notification.
 */
#include "Classes/ViewControllers/Account/HFChangeUserNameViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/Domain/LockListSupport.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

// Accepts a boolean or a number; a missing option, another type or options that are no object give
// 0, the remark. A fraction is cut off, so 1.9 becomes 1 and selects the nickname, while 2 selects
// the remark. The value has to be set before the view loads, since addData reads it.
std::shared_ptr<HFChangeUserNameViewController> HFChangeUserNameViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFChangeUserNameViewController>();
    const auto value = options.is_object() ? options.value("changeName", nlohmann::json()) : nlohmann::json();
    screen->changeName = value.is_boolean()  ? (value.get<bool>() ? 1 : 0)
                         : value.is_number() ? value.get<long>()
                                             : 0;
    return screen;
}

HFChangeUserNameViewController::HFChangeUserNameViewController()
    : HFChangeFormViewController({45, 17.5, 50, 0}) {}

void HFChangeUserNameViewController::addData() {
    nameTextField = makeField("nameTextField", kNameTag, "");
    // The limit follows the mode, known only now.
    nameTextField->setLimit(
        {.maxLength = nickName() ? kNickNameMaxLength : kRemarkMaxLength,
         .tooLong = account_request::tooLongAlert(*this, nickName() ? "用户昵称过长" : "门锁备注过长")});
    const auto stored = SaveUserDataHelp::readUserText(nickName() ? "nickName" : "remark_name");
    // Holds the stored value and not the fallback text the field may show, so a default word is
    // never compared with the service's record. With nothing stored the key is still present, with
    // a null value.
    shown_ = {{shownKey(), stored ? nlohmann::json(*stored) : nlohmann::json()}};
    showName(stored);
    addRow({nameTextField, nickName() ? "famliy_add_member" : "remark_system", nullptr});
}

// The record's key, which for the nickname differs from the local one: "name" there, "nickName" in
// the store.
const char* HFChangeUserNameViewController::shownKey() const {
    return nickName() ? "name" : "remark_name";
}

void HFChangeUserNameViewController::showName(const std::optional<std::string>& value) {
    std::string text;
    if (nickName()) {
        text = StringNull::isBlankString(value) ? "名字" : *value;
    } else {
        // A blank remark falls back to the lock's own name, and only if that is blank too to the
        // fixed text. With no remark and a lock_name of "Door", the field shows "Door".
        const auto lockName = SaveUserDataHelp::readUserText("lock_name");
        text = !StringNull::isBlankString(value)      ? *value
               : !StringNull::isBlankString(lockName) ? *lockName
                                                      : "门锁备注名";
    }
    nameTextField->setText(text);
}

// The checks also guard the dereferences below: the token is needed in both modes, while lockId is
// tested, and later used, only for the remark.
void HFChangeUserNameViewController::footerEnterAction(Control&) {
    const auto token = SaveUserDataHelp::storedToken();
    const auto text = nameTextField->text();
    const auto lockId = SaveUserDataHelp::readUserText("lock_id");
    if (account_request::refuseFirst(*this, {{StringNull::isBlankString(text), "备注不能为空"},
                                             {StringNull::isBlankString(token), "token不能为空"},
                                             // Without a lock the remark has nowhere to go.
                                             {!nickName() && StringNull::isBlankString(lockId), "参数不全"}}))
        return;
    nlohmann::json params = {{"access_token", *token}};
    if (nickName()) {
        params["name"] = text;
    } else {
        params["remark_name"] = text;
        params["op_type"] = "0";
        params["lock_id"] = *lockId;
    }
    auto weak = weakAs<HFChangeUserNameViewController>();
    // The parameters are fixed before the name is read again, so typing during that read does not
    // alter what is sent.
    fresh_save::saveUnlessChanged(
        *this,
        {.shown = shown_,
         .keys = {shownKey()},
         .read = nickName() ? fresh_save::dataOf(*this, kViewNamePath, nlohmann::json::object())
                            : fresh_save::dataOf(*this, kViewLockPath, {{"lock_id", *lockId}}),
         .show =
             [weak](const nlohmann::json& now) {
                 auto self = weak.lock();
                 if (!self) return;
                 // The newer value becomes the one to compare with, so the next press of the
                 // button is checked against what the user now sees.
                 self->shown_ = now;
                 self->showName(platform::json::textOf(now, self->shownKey()));
             }},
        [weak, params, text, lockId] {
            if (auto self = weak.lock()) self->send(params, text, lockId);
        });
}

// Called once fresh_save lets the change through. A refused answer, or a screen that has gone by
// then, ends here without touching the local data.
void HFChangeUserNameViewController::send(const nlohmann::json& params, const std::string& text,
                                          const std::optional<std::string>& lockId) {
    account_request::submit(
        *this, nickName() ? kEditNamePath : kEditLockPath, params,
        [weak = weakAs<HFChangeUserNameViewController>(), text, lockId](service::Answer answer) {
            auto self = weak.lock();
            if (!self || !answer.ok()) return;
            const bool nick = self->nickName();
            // lockId has a value here, because footerEnterAction refuses a remark without one.
            if (!nick) lock_list::lockRenamed(*lockId, text);
            // Kept before it is told, as the service keeps it: a phone killed under the dialog keeps it too.
            if (nick) SaveUserDataHelp::saveUserMessage(text, "nickName");
            // The text and the mode are captured by value, so storing the remark and posting still
            // happen if the screen has gone when the dialog closes. The remark is saved before the
            // post, so an observer that reads the store finds the new text.
            self->showDialog("修改成功", kDialogForever, [weak, text, nick] {
                if (auto self = weak.lock()) self->popIfOnTop();
                if (!nick) SaveUserDataHelp::saveUserMessage(text, "remark_name");
                platform::NotificationCenter::defaultCenter().post(
                    nick ? kHFChangeUserNickNameSuccessNotification
                         : kChangeLockerRemarkNameSuccessNotification);
            });
        });
}
