#pragma once
// "门锁备注": the remark of the current lock, opened by class name from the older settings list. A save
// of at most 20 UTF-16 units sends "%@lock/edit.do" (op_type "0"); after "修改成功" is dismissed the
// remark is stored (lock_list::lockRenamed, the current lock's key too),
// "changeLockerNameOrLockerRemarkSucessNotification" is posted and the screen closes.

#include "Classes/ViewControllers/Keys/RemarkEditorViewController.h"

inline constexpr const char* kChangeLockerNameOrLockerRemarkSucessNotification =
    "changeLockerNameOrLockerRemarkSucessNotification";

class LockerRemarkViewController : public RemarkEditorViewController {
  public:
    static constexpr const char* kEditPath = "%@lock/edit.do";
    static constexpr const char* kViewPath = "%@lock/view.do";
    static constexpr int kRemarkTag = 1025;

    LOCKAPP_SCREEN(LockerRemarkViewController);

    void viewDidLoad() override;

  protected:
    const Look& look() const override;
    std::optional<std::string> currentRemark() const override;
    std::optional<std::string> remarkImageName() const override { return "landlord_1"; }
    std::optional<std::string> refusalOf(const std::string& text) const override;
    std::string requestPath() const override { return kEditPath; }
    nlohmann::json requestParams(const std::string& token, const std::string& lockId,
                                 const std::string& text) const override;
    void remarkSaved(const std::string& text) override;
    const char* remarkKey() const override { return "remark_name"; }
    fresh_save::Read readRemark(const std::string& lockId) override;
};
