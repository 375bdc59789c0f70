/*
 * Extends the shared member form with a switch for the right to authorise others and the button
 * that sends the grant. The shared form builds the phone, remark and window controls and calls
 * loadPermitView for the last group. The add action reads the controls only at the moment of
 * sending, so no copy of the input has to be kept in step.
 */
#include "Classes/ViewControllers/Keys/HFBleAddMembersViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Utils/WindowPresetHelper.h"

using namespace platform::ui;

namespace {
constexpr const char* kPermitEvent = "060308";
constexpr const char* kBleGrantOpType = "0";
}  // namespace

void HFBleAddMembersViewController::viewDidLoad() {
    HFBleMemberFormViewController::viewDidLoad();
    resetNavigationBarView();
    loadAddMembersHeaderView();
    // addBtn is created in loadPermitView, so the borders can only be set once the header view has
    // been loaded.
    for (const auto& button : {contactBtn, addBtn}) setButtonBorderAttribute(button);
    setPeriodViewSelectDateBorder();
    // Runs the preset's own handler as if it had been tapped, so the first window is set the same
    // way as a later tap would set it.
    oneWeekBtnAction(*oneWeekBtn);
}

void HFBleAddMembersViewController::loadPermitView(const ViewPtr& group) {
    const double width = Screen::width();
    auto title = group->add<Label>({15, 10, width - 90, 31});
    title->setText("允许该用户授权他人");
    title->font = FontHelper::fontWithName(kAppFontName, 15);
    // The offset 66 is the switch's 51 points plus a margin of 15: on a screen 375 wide it spans
    // 309 to 360.
    permitSwitch = group->add<Switch>({width - 66, 10, 51, 31}, "permitSwitch");
    permitSwitch->addTarget(selfAs<HFBleAddMembersViewController>(),
                            &HFBleAddMembersViewController::permitSwitchAct, ValueChanged);
    auto note = group->add<Label>({15, 45, width - 30, 30});
    note->setText("开启后，该用户可以添加和管理其他用户");
    note->font = FontHelper::fontWithName(kAppFontName, 12);
    note->textColor = HFColorsHelper::colorForType(2);
    addBtn = group->add<MaterialButton>({15, 95, width - 30, 44}, "addBtn");
    addBtn->setTitle("添加");
    addBtn->setTitleColor(Color::black());
    addBtn->addTarget(selfAs<HFBleAddMembersViewController>(), &HFBleAddMembersViewController::addUserAction,
                      TouchUpInside);
}

// Only records the click; the switch's state is read in addUserAction.
void HFBleAddMembersViewController::permitSwitchAct(Control&) {
    StatisticsHelper::clickLogEventWithEventID(kPermitEvent);
}

void HFBleAddMembersViewController::addUserAction(Control&) {
    const auto phone = phoneField->text();
    const auto remark = remarkNameField->text();
    const char* refusal = nullptr;
    if (phone.empty()) {
        refusal = "请输入有效的手机号码";
    } else if (remark.empty()) {
        refusal = "请输入用户名称";
    } else {
        // All four values are required, although only lock_id and token go into the request.
        for (const char* key : {"lock_id", "uniqueIdentification", "token", "userId"})
            if (stored(key).empty()) refusal = "请输入有效的手机号码";
    }
    if (refusal) {
        AlertViewHelp().showAletrViews(refusal, shared_from_this());
        return;
    }
    // The number's form and the window are the service's to judge.
    sendMemberRequest(kGrantPath,
                      {{"access_token", stored("token")},
                       {"lock_id", stored("lock_id")},
                       {"op_type", kBleGrantOpType},
                       {"mobile", phone},
                       {"remark_user_name", remark},
                       {"allow_auth", permitSwitch->isOn() ? "Y" : "N"},
                       {"auth_time_start", turnTime(start())},
                       {"auth_time_end", turnTime(end())},
                       {"rcv_id", ""}},
                      kBleGrantOpType, "授权成功");
}
