#pragma once
// "添加家庭成员": adds a family member to a lock whose kind is not "1". The phone number and the remark
// are typed (the phone field takes at most eleven digits, the remark at most 44 characters and 45
// width units) or taken from the address book as they are; the member gets access from now to the
// viewer's own end ("lockerEndTime") without the right to authorise others ("%@lock/auth.do" op_type
// "0"). A success posts "addNewMemberSuccessNotificationName" and closes the screen.

#include "Classes/Views/ContactManager.h"
#include "Classes/Views/HFMemberDetailFormViewController.h"

class HFAddFamilyMemberViewController : public HFMemberDetailFormViewController,
                                        public ContactManagerDelegate {
  public:
    static constexpr const char* kTitle = "添加家庭成员";
    static constexpr const char* kGrantPath = "%@lock/auth.do";
    static constexpr int kPhoneTag = 1100;
    static constexpr int kRemarkTag = 1101;
    static constexpr std::size_t kPhoneDigits = 11;
    static constexpr std::size_t kRemarkLength = 44;

    LOCKAPP_SCREEN(HFAddFamilyMemberViewController);

    platform::ui::TextFieldPtr iphoneField, remarkFiled;
    platform::ui::ButtonPtr addContactButton;
    platform::ui::ViewPtr footerBackView;
    platform::ui::ImageViewPtr footerViewBottomImg;
    platform::ui::MaterialButtonPtr addButton;
    ContactManagerPtr contactManager;

    void viewDidLoad() override;
    void addUserAction(platform::ui::Control& sender);
    void addContactButtonClicked(platform::ui::Control& sender);
    void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager& manager,
                                                          const std::optional<PersonInfo>& info) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    double heightForFooter(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override { return footerBackView; }

  protected:
    std::string screenTitle() const override { return kTitle; }
    std::string cellIdentifier() const override { return "addFamliyCell"; }
    long cellType() const override { return 1; }
    platform::ui::TextFieldPtr fieldForRow(int row) const override;
    platform::ui::Rect fieldFrame(double tableWidth) const override { return {90, 5, tableWidth - 105, 45}; }

  private:
    void createAddUserButton();
    void addData();
};
