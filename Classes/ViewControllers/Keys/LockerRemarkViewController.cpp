/*
 * Fills in the shared remark editor for the lock itself: its texts, its length check, its request
 * and what follows a save. The base class drives the order, calling refusalOf and requestParams on
 * a save and remarkSaved once the success text is dismissed.
 */
#include "Classes/ViewControllers/Keys/LockerRemarkViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockListSupport.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;
using nlohmann::json;

void LockerRemarkViewController::viewDidLoad() {
    RemarkEditorViewController::viewDidLoad();
    // The base creates remarkField in its own viewDidLoad, so the tag can only be set after that
    // call.
    remarkField->tag = kRemarkTag;
}

const RemarkEditorViewController::Look& LockerRemarkViewController::look() const {
    // Static because the method returns a reference, which must outlive the call.
    static const Look kLook{"门锁备注", "门锁备注", "lockerRemarkTableView", "remarkField", Color::black()};
    return kLook;
}

std::optional<std::string> LockerRemarkViewController::currentRemark() const {
    return SaveUserDataHelp::readUserText("remark_name");
}

std::optional<std::string> LockerRemarkViewController::refusalOf(const std::string& text) const {
    // Exactly 20 units pass and 21 are refused; a character outside the basic plane, such as most
    // emoji, counts as two.
    if (utf16Length(text) > kRemarkMaxLength) return "门锁备注不能超过20个字符";
    return std::nullopt;
}

json LockerRemarkViewController::requestParams(const std::string& token, const std::string& lockId,
                                               const std::string& text) const {
    return {{"access_token", token}, {"lock_id", lockId}, {"op_type", "0"}, {"remark_name", text}};
}

void LockerRemarkViewController::remarkSaved(const std::string& text) {
    // Both stores are updated before the post, so observers that read the remark get the new one.
    lock_list::lockRenamed(SaveUserDataHelp::readUserText("lock_id").value_or(""), text);
    SaveUserDataHelp::saveUserMessage(text, "remark_name");
    platform::NotificationCenter::defaultCenter().post(kChangeLockerNameOrLockerRemarkSucessNotification);
    if (auto nav = navigationController()) nav->pop(true);
}

fresh_save::Read LockerRemarkViewController::readRemark(const std::string& lockId) {
    return fresh_save::dataOf(*this, kViewPath, {{"lock_id", lockId}});
}
