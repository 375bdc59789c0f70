/*
 * Shows two lines of warning and a confirm button, then sends the removal of the member whose id
 * the opener supplied. The request needs that id plus the stored token and lock id, all checked at
 * the tap. The back button leaves one page, while a successful removal leaves the whole stack
 * above the root.
 */
#include "Classes/ViewControllers/Keys/HFBleDeleteMembersGuideViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/HFBleMemberFormViewController.h"
#include "Classes/ViewControllers/Keys/MemberRequestSupport.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;

namespace {
constexpr const char* kBleRemoveOpType = "1";
}  // namespace

// Only a string is accepted as the id. The member editor passes JSON null for a member without
// one, which leaves user_id unset and makes the confirm button do nothing.
std::shared_ptr<HFBleDeleteMembersGuideViewController> HFBleDeleteMembersGuideViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFBleDeleteMembersGuideViewController>();
    if (options.is_object() && options.contains("user_id") && options["user_id"].is_string())
        screen->setUser_id(options["user_id"].get<std::string>());
    return screen;
}

void HFBleDeleteMembersGuideViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    const double width = Screen::width();
    const char* texts[] = {"删除后，该用户将不能再使用此门锁。",
                           "该用户已下发的有效期密码和一次性密码不受影响，可在密码列表中另行删除。"};
    // The labels land at 90 and 140, y ends at 190, and the button follows at 210; another text
    // would push the button down by 50.
    double y = 90;
    for (const char* text : texts) {
        auto label = view()->add<Label>({20, y, width - 40, 40});
        label->setText(text);
        label->numberOfLines = 0;
        label->font = FontHelper::fontWithName(kAppFontName, 14);
        label->textColor = HFColorsHelper::colorForType(2);
        y += 50;
    }
    sureBtn = view()->add<MaterialButton>({20, y + 20, width - 40, 44}, "sureBtn");
    sureBtn->setTitle("确认删除");
    sureBtn->setTitleColor(Color::black());
    sureBtn->addTarget(
        [weak = weakAs<HFBleDeleteMembersGuideViewController>()](Control& sender) {
            if (auto self = weak.lock()) self->sureBtnAction(sender);
        },
        TouchUpInside);
    // Must follow the creation of sureBtn, because createNav also sets that button's border.
    createNav();
}

void HFBleDeleteMembersGuideViewController::createNav() {
    const auto bar = createNavBarWith({.title = kTitle, .name = "navBarView"});
    navView = bar.view;
    navView->name = "navView";
    navView->setBackgroundColor(HFColorsHelper::colorForType(1));
    setButtonBorderAttribute(sureBtn);
}

void HFBleDeleteMembersGuideViewController::back(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFBleDeleteMembersGuideViewController::sureBtnAction(Control&) {
    // Without an id there is no member to name in rcv_id, so nothing is sent.
    if (!user_id) return;
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    if (token.empty() || lockId.empty()) {
        AlertViewHelp().showAletrViews("输入不能为空", shared_from_this());
        return;
    }
    member_request::sendThen(
        *this, serviceURL(kRemovePath),
        {{"access_token", token}, {"lock_id", lockId}, {"op_type", kBleRemoveOpType}, {"rcv_id", *user_id}},
        kBleRemoveOpType, "删除成功", [weak = weakAs<HFBleDeleteMembersGuideViewController>()] {
            // Posted before the weak pointer is checked, so listeners learn of the removal even if
            // this screen has gone by then.
            platform::NotificationCenter::defaultCenter().post(kBackMemberManagerViewNotification);
            auto self = weak.lock();
            if (!self) return;
            // Going back one page would land on the editor of the member just removed, so the
            // stack returns to its root.
            if (auto nav = self->navigationController()) nav->popToRoot(true);
        });
}
