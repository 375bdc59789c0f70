#pragma once
// "添加用户": grants a person access to the current lock (kind "1") for a window. The phone number and
// remark (typed or picked from the address book), the window (one week from now at first), and
// whether the person may authorise others go to "%@lock/auth.do" with op_type "0"; the service
// judges the number and the window. A success posts "KBackMemberManagerViewNotification" and closes
// the screen; a refusal keeps every input for a retry.

#include "Classes/ViewControllers/Keys/HFBleMemberFormViewController.h"

class HFBleAddMembersViewController : public HFBleMemberFormViewController {
  public:
    static constexpr const char* kTitle = "添加用户";
    static constexpr const char* kGrantPath = "%@lock/auth.do";

    LOCKAPP_SCREEN(HFBleAddMembersViewController);

    platform::ui::SwitchPtr permitSwitch;
    platform::ui::MaterialButtonPtr addBtn;

    void viewDidLoad() override;
    void addUserAction(platform::ui::Control& sender);
    void permitSwitchAct(platform::ui::Control& sender);

  protected:
    std::string screenTitle() const override { return kTitle; }
    void loadPermitView(const platform::ui::ViewPtr& group) override;
};
