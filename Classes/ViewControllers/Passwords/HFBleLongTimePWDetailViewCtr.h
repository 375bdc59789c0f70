#pragma once
// One period password of the current kind-1 lock: its holder's phone number and remark, its text
// (masked until revealed) and its validity window. The remark can always change; the window and the
// text only while the lock is online and the text was the sender's own (`canEditWindowAndText`), else
// every window action answers with "门锁离线或离线密码不支持修改". The fields are refilled from the
// entry each time the screen comes into view, so unsaved edits go; the reveal button is not reset.
// The window is read and sent in the phone's zone.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/Passwords/HFBlePWDetailViewCtr.h"
#include "Classes/Views/CustomSegmentControl.h"
#include "Classes/Views/DatePickerView.h"
#include "Classes/Views/WindowButtons.h"
#include "Platform/Foundation/Clock.h"

class HFBleLongTimePWDetailViewCtr : public HFBlePWDetailViewCtr {
  public:
    static constexpr const char* kTitle = "时效密码详情";
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kInfoCellIdentifier = "longTimePWInfoCell";
    static constexpr const char* kValidTimeCellIdentifier = "longTimePWValidTimeCell";
    static constexpr const char* kRefusalMessage = "门锁离线或离线密码不支持修改";
    static constexpr const char* kDeleteTitle = "确认删除该密码?";
    enum ValidTimeSpaceType : int { kCustom = 0, kOneDay = 1, kOneWeek = 2, kOneMonth = 3, kOneYear = 4 };

    // Made by name; it takes the option "pwModel".
    static std::shared_ptr<HFBleLongTimePWDetailViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFBleLongTimePWDetailViewCtr);

    // --- Views.
    platform::ui::ViewPtr longTimePWDetailUserInfoBgView, longTimePWDetailValidTimeBgView;
    platform::ui::TextFieldPtr longTimePWDetailPhoneNumberTF, longTimePWDetailUserRemarkNameTF,
        longTimeCustomPWTF;
    platform::ui::ViewPtr phoneNumberLineView, remarkNameLineView, segmentLineView;
    CustomSegmentControlPtr timeSegment;
    platform::ui::LabelPtr startTimeLabel, endTimeLabel;
    platform::ui::ButtonPtr startTimeDateButton, startTimeTimeButton, endTimeDateButton, endTimeTimeButton;
    platform::ui::MaterialButtonPtr showPWButton, longTimePWEditButton;

    // The chosen preset; it stays when the editing condition refuses a new one.
    int pwValidTimeSpaceType = kCustom;

    // Stores the entry only; the fields are filled when the screen comes into view.
    void setPwModel(std::shared_ptr<HFBlePWDataModel> entry) { pwModel = std::move(entry); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The fields from the entry.
    void reloadData() override;
    // Made on first use and reused.
    const DatePickerViewPtr& datePickerView();

    // The stored "comu_status" is "00" and the entry's "pwd_type" is "3". Every window and text action
    // asks it; `alert` shows the refusal.
    bool canEditWindowAndText(bool alert);

    // --- The window, read from the buttons' titles every time ("yyyy-MM-dd HH:mm:00").
    std::string start() const;
    std::string end() const;
    void setPwValidTimeSpaceType(int type);
    // The end of a preset from a moment, its seconds cleared (custom: the stored "lockerEndTime",
    // else 1000 years on).
    static platform::Micros getDateWithValidTimeSpaceType(int type, platform::Micros from);

    // --- Actions.
    void leftButtonClicked(platform::ui::Control& sender) { buttonClicked(sender); }
    void rightButtonClicked(platform::ui::Control& sender);
    void showPasswordButtonClicked(platform::ui::Control& sender);
    void longTimePWEditButtonClicked(platform::ui::Control& sender);
    void startTimeDateButtonClicked(platform::ui::Control&) { openPicker(startTimeDateButton, false, false); }
    void startTimeTimeButtonClicked(platform::ui::Control&) { openPicker(startTimeTimeButton, false, true); }
    void endTimeDateButtonClicked(platform::ui::Control&) { openPicker(endTimeDateButton, true, false); }
    void endTimeTimeButtonClicked(platform::ui::Control&) { openPicker(endTimeTimeButton, true, true); }
    void tgrClicked(platform::ui::GestureRecognizer& gesture);

    // --- Table: the user panel, then the window panel.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override;

  protected:
    std::string screenTitle() const override { return kTitle; }
    // The window only where the editing condition lets it be sent.
    std::vector<std::string> savedFields() override;
    const char* listType() const override { return HFBleMenebersVCModel::kPeriodPasswords; }

  private:
    void buildUserPanel();
    void buildValidTimePanel();
    void showWindow(platform::Micros start, platform::Micros end);
    void openPicker(const platform::ui::ButtonPtr& button, bool endOfWindow, bool timeMode);
    DatePickerViewPtr datePickerView_;
    // The window as the password's record held it.
    std::optional<window_buttons::HeldEnd> heldStart_, heldEnd_;
};
