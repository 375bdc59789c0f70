#pragma once
// "用户详情": one member of the current lock (kind "1"), on the add-member screen's form: the phone
// number (never changed), the remark and the window, sent to "%@lock/auth_edit.do"; a success shows
// "编辑成功", then the members tab reloads and the screen closes. The save reads the member again first
// and goes out only while the service holds the record the screen shows (fresh_save): one changed on
// another phone is shown instead, with the word that it changed there. The bar's delete button leads
// to the removal guide. The lock's owner sees who authorised the member, and may change only the
// members he authorised himself ("child_flag" "Y"): for the others the form is read-only. The opener
// gives the member's fields as "membersModel".

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/ViewControllers/Keys/HFBleMemberFormViewController.h"
#include "Classes/Views/WindowButtons.h"

class HFBleDetailsMembersViewController : public HFBleMemberFormViewController {
  public:
    static constexpr const char* kTitle = "用户详情";
    static constexpr const char* kEditPath = "%@lock/auth_edit.do";
    // Where the save reads the member again first.
    static constexpr const char* kMembersPath = "%@lock/auth_user.do";

    // Made by name (option "membersModel").
    static std::shared_ptr<HFBleDetailsMembersViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFBleDetailsMembersViewController);

    std::shared_ptr<HFBleMemberListDataModel> membersModel;
    void setMembersModel(std::shared_ptr<HFBleMemberListDataModel> model) { membersModel = std::move(model); }

    platform::ui::ButtonPtr rightBarBtn;
    platform::ui::MaterialButtonPtr saveBtn;
    platform::ui::LabelPtr fatherLabel, permitLabel, permitTitleLabel;
    platform::ui::ViewPtr fatherSepLine, permitSepLine;
    platform::ui::ImageViewPtr permitTitleImage;

    void viewDidLoad() override;
    void addUserAction(platform::ui::Control& sender);
    void rightBarBtnAction(platform::ui::Control& sender);

  protected:
    std::string screenTitle() const override { return kTitle; }
    void loadPermitView(const platform::ui::ViewPtr& group) override;

  private:
    void initData();
    // The number, the remark and the window of `membersModel`.
    void showMember();
    // The save's request, from what the form shows.
    void sendEdit();
    // One end of the window from milliseconds as text; none leaves the buttons as they are.
    void getDetailTime(const std::optional<std::string>& millis, bool begin);
    // The window as the member's record held it.
    std::optional<window_buttons::HeldEnd> heldStart_, heldEnd_;
};
