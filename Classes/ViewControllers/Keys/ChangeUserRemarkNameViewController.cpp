/*
 * Fills in the parts of the remark editor that are particular to a key holder: captions, colours,
 * request fields and what follows a save. The base class drives the editing and calls these
 * overrides, which take the holder from model and cope with a null one. After a save, a
 * notification goes out first and then the navigation stack is searched for the tab screen to
 * return to.
 */
#include "Classes/ViewControllers/Keys/ChangeUserRemarkNameViewController.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Keys/MyUseringKeyVCModel.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;
using nlohmann::json;

std::shared_ptr<ChangeUserRemarkNameViewController> ChangeUserRemarkNameViewController::fromOptions(
    const json& options) {
    auto screen = ViewController::create<ChangeUserRemarkNameViewController>();
    screen->setModel(MyUseringKeyVCModel::holderFromOptions(options));
    return screen;
}

const RemarkEditorViewController::Look& ChangeUserRemarkNameViewController::look() const {
    // Static because the method returns a reference; the object, with its colour, is built at the
    // first call and shared by later ones.
    static const Look kLook{"设置用户备注", "用户备注", "changeUserNameTableView", "nameTextFile",
                            HFColorsHelper::colorForType(3)};
    return kLook;
}

std::optional<std::string> ChangeUserRemarkNameViewController::currentRemark() const {
    return model ? model->remark_user_name : std::nullopt;
}

// "Y" gives green and "N" amber, with the 0 to 255 parts scaled to 0 to 1, so 75 becomes about
// 0.29. Without a holder, or with another role, the base class decides.
std::optional<Color> ChangeUserRemarkNameViewController::headColor() const {
    // The holder's own role colours the lock row.
    if (model && model->allow_auth == "Y") return Color::rgb(75 / 255.0, 193 / 255.0, 23 / 255.0);
    if (model && model->allow_auth == "N") return Color::rgb(228 / 255.0, 181 / 255.0, 33 / 255.0);
    return RemarkEditorViewController::headColor();
}

Rect ChangeUserRemarkNameViewController::remarkFieldFrame(double contentWidth, double, double) const {
    return {80, 5, contentWidth - 70, 60};
}

// Without a holder the user id goes out as an empty string, so the field is always present in the
// request.
json ChangeUserRemarkNameViewController::requestParams(const std::string& token, const std::string& lockId,
                                                       const std::string& text) const {
    return {{"access_token", token},
            {"lock_id", lockId},
            {"to_user_id", model ? model->user_id.value_or("") : std::string()},
            {"nickname", text},
            {"type", "P"}};
}

// Looks the holder up among the lock's holders by "user_id", the same id that requestParams sends
// as "to_user_id".
fresh_save::Read ChangeUserRemarkNameViewController::readRemark(const std::string& lockId) {
    return fresh_save::rowOf(*this, kHoldersPath, {{"lock_id", lockId}}, "user_id",
                             model ? model->user_id.value_or("") : std::string());
}

void ChangeUserRemarkNameViewController::remarkSaved(const std::string&) {
    // Posted before the navigation check, so listeners hear of the change even when there is no
    // controller to go back on.
    platform::NotificationCenter::defaultCenter().post(kSendKeySucessNotification);
    auto nav = navigationController();
    if (!nav) return;
    // Back to the older tab screen whose tab shows the key list, else one screen back.
    const auto stack = nav->viewControllers();
    for (const auto& screen : stack) {
        auto tabs = std::dynamic_pointer_cast<MainTabberViewController>(screen);
        if (!tabs) continue;
        for (const auto& tab : tabs->viewControllers()) {
            auto tabNav = std::dynamic_pointer_cast<NavigationController>(tab);
            auto top = tabNav ? tabNav->topViewController() : nullptr;
            // Matched by class name, and only against the top screen of each tab: a key list
            // covered by another screen in its tab does not count. The first match from the bottom
            // of the stack wins.
            if (top && top->className() == "KeyViewController") {
                nav->popTo(screen, true);
                return;
            }
        }
    }
    nav->pop(true);
}
