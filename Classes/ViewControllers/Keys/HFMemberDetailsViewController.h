#pragma once
// The details of an administrator, a family member or a door card of a lock whose kind is not "1":
// the remark under which the lock lists it (saved with "%@lock/nick_edit.do"), a person's phone
// number, and for the lock's owner the removal of a family member ("%@lock/auth.do" op_type "1") or
// the deletion of a card near the lock (HFMemberDetailVCModel). The opener gives the detail type
// ("menberType") and the record's dictionary ("model"):
//
//   | type | record        | viewer         | title      | delete button |
//   | 0    | family member | not the owner  | "成员详情"  | none          |
//   | 1    | door card     | not the owner  | "门卡详情"  | none          |
//   | 2    | door card     | the owner      | "门卡详情"  | "删除门卡"     |
//   | 3    | family member | the owner      | "成员详情"  | "删除用户"     |
//   | 4    | administrator | anyone else    | "管理员详情" | none          |

#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Ble/HFMemberDetailVCModel.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Views/HFMemberDetailFormViewController.h"

class HFMemberDetailsViewController : public HFMemberDetailFormViewController {
  public:
    static constexpr const char* kNickEditPath = "%@lock/nick_edit.do";
    static constexpr const char* kRemovePath = "%@lock/auth.do";
    static constexpr int kRemarkTag = 1102;
    static constexpr double kFooterHeight = 100;

    // Made by name (options "menberType" and "model").
    static std::shared_ptr<HFMemberDetailsViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFMemberDetailsViewController);

    std::int64_t menberType() const { return menberType_; }
    // Also titles the screen.
    void setMenberType(std::int64_t type);
    std::shared_ptr<HFMemberListDataModel> memberListDataModel;
    std::shared_ptr<HFCardDataModel> cardDataModel;
    std::shared_ptr<HFMemberDetailVCModel> vcModel;

    platform::ui::TextFieldPtr remarkFiled;
    platform::ui::ViewPtr footerBackViewOne, footerBackViewTwo;
    platform::ui::MaterialButtonPtr footerSaveButtonOne, footerSaveButtonTwo, footerDelectButton;

    void viewDidLoad() override;

    void footerSaveButtonAction(platform::ui::Control& sender);
    void footerDelectButtonAction(platform::ui::Control& sender);
    // "P" a person's remark, "D" a card's. The record is read again first and the remark goes only
    // while the service holds the one shown (fresh_save): one changed on another phone is shown instead.
    void changerNickName(const std::string& type);
    void delectUser();
    void deleteCard();

    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;

  protected:
    std::string screenTitle() const override;
    std::string cellIdentifier() const override { return "menebersCell"; }
    long cellType() const override { return 0; }
    platform::ui::TextFieldPtr fieldForRow(int row) const override {
        return row == 0 ? remarkFiled : nullptr;
    }
    platform::ui::Rect fieldFrame(double tableWidth) const override { return {100, 5, tableWidth - 170, 45}; }
    void configureCell(HFMemberDetailTableViewCell& cell, int row) override;

  private:
    bool isCard() const { return menberType_ == 1 || menberType_ == 2; }
    bool hasDeleteButton() const { return menberType_ == 2 || menberType_ == 3; }
    void createFooters();
    void addData();
    // The remark field from the record.
    void showRemark();
    platform::ui::ViewPtr footer(const std::vector<platform::ui::MaterialButtonPtr>& buttons);

    std::int64_t menberType_ = 0;
};
