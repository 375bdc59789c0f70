#pragma once
// "设置用户备注": the remark under which a key holder of the current lock is listed, opened from the key
// details with the holder's record. A save sends "%@lock/nick_edit.do" (type "P"); after "修改成功" the
// key list is told and the screen goes back to the older tab screen whose tab shows the key list, or
// else one screen back.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/ViewControllers/Keys/RemarkEditorViewController.h"

class ChangeUserRemarkNameViewController : public RemarkEditorViewController {
  public:
    static constexpr const char* kNickEditPath = "%@lock/nick_edit.do";
    static constexpr const char* kHoldersPath = "%@lock/auth_user.do";

    // Made by name: the holder's record is the
    // option "model", or else the options themselves.
    static std::shared_ptr<ChangeUserRemarkNameViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(ChangeUserRemarkNameViewController);

    // The holder; set by the opener before the screen loads.
    std::shared_ptr<MyUseringKeyDataModel> model;
    void setModel(std::shared_ptr<MyUseringKeyDataModel> holder) { model = std::move(holder); }

  protected:
    const Look& look() const override;
    std::optional<std::string> currentRemark() const override;
    std::optional<platform::ui::Color> headColor() const override;
    platform::ui::Rect remarkFieldFrame(double contentWidth, double contentHeight,
                                        double captionRight) const override;
    std::string requestPath() const override { return kNickEditPath; }
    nlohmann::json requestParams(const std::string& token, const std::string& lockId,
                                 const std::string& text) const override;
    void remarkSaved(const std::string& text) override;
    const char* remarkKey() const override { return "remark_user_name"; }
    fresh_save::Read readRemark(const std::string& lockId) override;
};
