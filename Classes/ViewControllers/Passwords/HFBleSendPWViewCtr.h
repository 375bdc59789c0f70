#pragma once
// "发送密码": gives a keypad password of the current lock (its stored "lock_id") to a person named by
// a phone number and a remark name, on two tabs that keep their texts:
// - one-time: the service makes a password valid two hours for one opening; the SMS composer opens
//   with the number and the message holding the password in groups;
// - period: a password valid between a start and an end, made by the service ("4") or, while the
//   lock is online (stored "comu_status" exactly "00"), the sender's own text ("3"); the window comes
//   from five presets ("一周" at opening) and four pickers. Offline, every time the tab computes or the
//   user picks is cut to its whole hour and the own-text row is hidden.
// Either send posts "sendPasswordSuccessNotificationName"; a period send closes the screen.

#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"
#include "Classes/Views/ContactManager.h"
#include "Classes/Views/CustomSegmentControl.h"
#include "Classes/Views/DatePickerView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/UIKit.h"

class HFBleSendPWViewCtr : public HFBaseViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public ContactManagerDelegate {
  public:
    static constexpr const char* kTitle = "发送密码";
    // The validity presets of the period tab, in the order of its control.
    enum ValidTimeSpaceType : int { kCustom = 0, kOneDay = 1, kOneWeek = 2, kOneMonth = 3, kOneYear = 4 };

    LOCKAPP_SCREEN(HFBleSendPWViewCtr);

    // 0 one-time, 1 period.
    int pwType = 0;
    int pwValidTimeSpaceType = kOneWeek;

    // --- Views: the bar, the tabs and the table.
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton, rightBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ViewPtr pWHeaderVIew, buttonSeperateLine, leftActionMoveUnderlineView,
        actionMoveUnderlineView;
    platform::ui::ButtonPtr sendOneTimePWButton, sendLongTimePWButton;
    platform::ui::TableViewPtr tableView;
    // The one-time form.
    platform::ui::ViewPtr sendOneTimePWBgView;
    platform::ui::TextFieldPtr sendOneTimePWPhoneNumberTF, sendOneTimePWUserRemarkNameTF,
        sendOneTimePWVaildTimeTF;
    platform::ui::ViewPtr sendOneTimePWPhoneNumberTFUnderLineView, sendOneTimePWUserRemarkNameTFUnderLineView,
        sendOneTimePWVaildTimeTFUnderLineView;
    double sendOneTimePWPhoneNumberTFUnderLineConstraint = 1,
           sendOneTimePWUserRemarkNameTFUnderLineConstraint = 1,
           sendOneTimePWVaildTimeTFUnderLineConstraint = 1;
    platform::ui::MaterialButtonPtr oneTimePWSendButton;
    // The period form's three rows.
    platform::ui::ViewPtr sendLongTimePWUserInfoBgView, sendLongTimePWCustomPWBgView,
        sendLongTimePWValidTimeBgView;
    platform::ui::TextFieldPtr sendLongTimePWPhoneNumberTF, sendLongTimePWUserRemarkNameTF,
        sendLongTimeCustomPWTF;
    platform::ui::ViewPtr sendLongTimePWPhoneNumberTFUnderLineView, choseDateSegmentUnderlineView;
    double sendLongTimePWPhoneNumberTFUnderLineConstraint = 1, choseDateSegmentUnderlineViewConstraint = 1;
    CustomSegmentControlPtr timeSegment;
    platform::ui::LabelPtr startTimeLabel, endTimeLabel;
    platform::ui::ButtonPtr startTimeDateButton, startTimeTimeButton, endTimeDateButton, endTimeTimeButton;
    platform::ui::MaterialButtonPtr longTimePWSendButton;

    // Made on first use (the model and the picker with this screen as theirs).
    const std::shared_ptr<HFBleSendPWVCModel>& vcModel();
    const ContactManagerPtr& contactManager();
    const DatePickerViewPtr& datePickerView();

    void viewDidLoad() override;

    // --- Actions.
    void leftBarButtonClicked(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }
    void sendOneTimePWButtonClicked(platform::ui::Control& sender);
    void sendLongTimePWButtonClicked(platform::ui::Control& sender);
    void readContactButtonClicked(platform::ui::Control& sender);
    void oneTimePWSendButtonClicked(platform::ui::Control& sender);
    void longTimePWSendButtonClicked(platform::ui::Control& sender);
    void startTimeDateButtonClicked(platform::ui::Control& sender);
    void startTimeTimeButtonClicked(platform::ui::Control& sender);
    void endTimeDateButtonClicked(platform::ui::Control& sender);
    void endTimeTimeButtonClicked(platform::ui::Control& sender);
    void tgrClicked(platform::ui::GestureRecognizer& gesture);

    // The password as the SMS shows it (groups of 4-3-3 for ten characters, else of 4).
    std::string getSeparatedPWText(const std::optional<std::string>& text) const;

    // --- The period tab's window. `start` and `end` are read from the button titles every time.
    std::string start() const;
    std::string end() const;
    void setPwValidTimeSpaceType(int type);
    // Start = now, end = the preset applied to now, both through the lock-state rule.
    void resetSelectedTime();
    void resetStartTime(platform::Micros when);
    void resetEndTime(platform::Micros when);
    // The end of a preset from a moment, its seconds cleared (the custom end: the stored
    // "lockerEndTime", else 1000 years on).
    platform::Micros getDateWithValidTimeSpaceType(int type, platform::Micros from) const;
    // The lock-state rule, shared by the presets and the pickers: the time itself while the stored
    // "comu_status" is exactly "00", else its whole hour.
    static platform::Micros lockStateTime(platform::Micros when);
    static platform::Micros getNewStartTimeForTime(platform::Micros when) { return lockStateTime(when); }
    static platform::Micros getNewEndTimeForTime(platform::Micros when) { return lockStateTime(when); }
    // The whole hour of a time.
    static platform::Micros transformDate(platform::Micros when);
    // Seconds since 1970 of a "yyyy-MM-dd HH:mm:ss" text in the phone's zone (now when it does not read).
    static double getStartTimeIntervalForDate(const std::string& text);
    // Whether the stored "comu_status" is exactly "00".
    static bool lockIsOnline();

    // --- Delegates and table.
    void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager&,
                                                          const std::optional<PersonInfo>& info) override;
    int numberOfSections(platform::ui::TableView&) override { return pwType == 0 ? 1 : 3; }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int) override { return 1; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int) override;

  private:
    void resetSubViews();
    void resetSendOneTimePWView();
    void resetSendLongTimePWView();
    void resetTableView();
    void buildTabHeader();
    void changeUnderLineViewForButton(const platform::ui::ButtonPtr& button);
    // A field of a form with its icon and caption at the left.
    platform::ui::TextFieldPtr formField(const platform::ui::ViewPtr& form, const platform::ui::Rect& frame,
                                         const std::string& name, const std::string& icon,
                                         const std::string& caption);
    platform::ui::MaterialButtonPtr contactButton();
    // The number field (with the contact button) and the remark field (with its note) of a form.
    platform::ui::TextFieldPtr phoneField(const platform::ui::ViewPtr& form, double y,
                                          const std::string& name);
    platform::ui::TextFieldPtr remarkField(const platform::ui::ViewPtr& form, double y,
                                           const std::string& name, const std::string& note);
    // A tap on the view ends editing.
    void addEndEditingTap(const platform::ui::ViewPtr& view);
    // Opens the picker on a window button: its day or its time.
    void openPicker(const platform::ui::ButtonPtr& button, bool endOfWindow, bool timeMode);
    void pickerConfirmed(platform::ui::Control& sender);
    // The stored lock id once the remark and the number pass (else the first failing check's alert,
    // remark first); none also without a stored lock.
    std::optional<std::string> checkedLockId(const platform::ui::TextFieldPtr& phone,
                                             const platform::ui::TextFieldPtr& remark);
    // A send's reply: the busy indicator goes; a failure shows the judged message (a lost session shows
    // its own alert, an unanswered request none). Whether it succeeded.
    bool sent(const service::Answer& answer);

    std::shared_ptr<HFBleSendPWVCModel> vcModel_;
    ContactManagerPtr contactManager_;
    DatePickerViewPtr datePickerView_;
    // The window button the open picker writes on "确定", and whether it shows a time.
    std::weak_ptr<platform::ui::Button> pickedButton_;
    bool pickingTime_ = false;
};
