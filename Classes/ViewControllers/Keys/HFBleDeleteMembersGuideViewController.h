#pragma once
// "删除用户": confirms the removal of one member from the current lock (kind "1") and sends it
// ("%@lock/auth.do", op_type "1"). A success shows "删除成功", then the members tab reloads and the
// stack returns to it, past the member editor; a refusal keeps the page for a retry. The opener
// gives the member's "user_id".

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFBleDeleteMembersGuideViewController : public HFBaseViewController {
  public:
    static constexpr const char* kTitle = "删除用户";
    static constexpr const char* kRemovePath = "%@lock/auth.do";

    // Made by name (option "user_id").
    static std::shared_ptr<HFBleDeleteMembersGuideViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFBleDeleteMembersGuideViewController);

    std::optional<std::string> user_id;
    void setUser_id(std::optional<std::string> id) { user_id = std::move(id); }

    platform::ui::ViewPtr navView;
    platform::ui::MaterialButtonPtr sureBtn;

    void viewDidLoad() override;
    void sureBtnAction(platform::ui::Control& sender);
    void back(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { back(sender); }

  private:
    void createNav();
};
