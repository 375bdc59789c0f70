#pragma once
// "发送一次性密码": issues a one-time password of the current lock (a kind other than "1") for a phone
// number, typed or picked from the address book, with an optional name, and hands it on by SMS. After
// "下发" and its confirmation the service makes the password; the composer opens with the number and
// the message, and "ZKSendOnePWSuccessNotificationName" tells the history, whatever the composer's
// outcome. A refused request shows the service's message and keeps the fields.

#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWVCmodel.h"
#include "Classes/Views/ContactManager.h"
#include "Platform/UIKit/UIKit.h"

inline constexpr const char* kSendOnePWSuccessNotification = "ZKSendOnePWSuccessNotificationName";

class HFSendOneTimePWViewCtr : public HFBaseViewController,
                               public platform::ui::TextFieldDelegate,
                               public ContactManagerDelegate {
  public:
    static constexpr const char* kTitle = "发送一次性密码";
    static constexpr const char* kConfirmMessage = "确认继续下发密码？";
    static constexpr std::size_t kMobileMaxLength = 11;
    // The name field's tag: at most 20 UTF-16 units.
    static constexpr int kUserNameTag = 1002;
    static constexpr std::size_t kUserNameMaxLength = 20;

    LOCKAPP_SCREEN(HFSendOneTimePWViewCtr);

    // --- Views.
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ViewPtr contentBgView;
    platform::ui::ViewPtr mobileBgView, userNameBgView, vaildateTimeBgView, pwBgView;
    platform::ui::TextFieldPtr mobileTF, userNameTF;
    platform::ui::MaterialButtonPtr contactBtn, sendPWBtn;

    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<HFSendOneTimePWVCmodel>& vcModel();
    const ContactManagerPtr& contactManager();

    void viewDidLoad() override;

    // --- Actions.
    void contactBtnClicked(platform::ui::Control& sender);
    void sendPWBtnClicked(platform::ui::Control& sender);
    void leftBarButtonClicked(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }
    // After the confirmation: nothing without a stored user id, token and lock id and a number.
    void sendOneTimePW();
    // The password as the SMS shows it (groups of 4-3-3 for ten characters, else of 4).
    std::string getSeparatedPWText(const std::optional<std::string>& text) const;

    // --- Delegates.
    void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager&,
                                                          const std::optional<PersonInfo>& info) override;
    // The number field takes digits up to 11, the name field up to 20 UTF-16 units; deleting always
    // goes through.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  private:
    // A row of the content: its caption and its bottom line.
    platform::ui::ViewPtr addRow(int index, const std::string& name, const std::string& caption);

    std::shared_ptr<HFSendOneTimePWVCmodel> vcModel_;
    ContactManagerPtr contactManager_;
};
