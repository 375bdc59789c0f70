#pragma once
// What the add-member screen and the member editor of a lock of kind "1" share: a bar of their own,
// a table without rows whose header holds the phone-and-remark group, the window group and the permit
// group; five window presets; the date and time buttons with the shared date picker; the contact
// picker; and the sending of one window request with its busy indicator and reply. Each screen gives
// its title, its permit group and its request.
//
// The window lives only in the four button titles: `start()` and `end()` read them as
// "yyyy-MM-dd HH:mm:00".

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/ContactManager.h"
#include "Classes/Views/DatePickerView.h"
#include "Platform/UIKit/UIKit.h"

inline constexpr const char* kBackMemberManagerViewNotification = "KBackMemberManagerViewNotification";

class HFBleMemberFormViewController : public HFBaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::TextFieldDelegate,
                                      public DatePickerViewDelegate,
                                      public ContactManagerDelegate {
  public:
    static constexpr double kHeaderHeight = 471;
    static constexpr double kGroupSpace = 7;

    // --- Views.
    platform::ui::ImageViewPtr navView;
    platform::ui::ButtonPtr leftBarBtn;
    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr phoneAndRemakView, periodView, permitView;
    platform::ui::TextFieldPtr phoneField, remarkNameField;
    platform::ui::MaterialButtonPtr contactBtn;
    platform::ui::ButtonPtr customPeriodBtn, oneDayBtn, oneWeekBtn, oneMonthBtn, oneYearBtn;
    platform::ui::ButtonPtr beginDateBtn, beginTimeBtn, endDateBtn, endTimeBtn;
    platform::ui::ViewPtr beginViewBorder, endViewBorder;
    DatePickerViewPtr datePickerView;
    ContactManagerPtr contactManager;

    void viewDidLoad() override;

    // --- The window.
    std::string start() const;
    std::string end() const;
    // Fills the window for a preset type from the current moment.
    void getNowTime(int type);
    platform::Micros getDateForTimeType(int type, platform::Micros from) const;
    platform::Micros transformDate(platform::Micros date, int clean, bool isStartTime) const;
    std::string turnTime(const std::string& text) const;

    // --- Actions.
    void customBtnAction(platform::ui::Control& sender);
    void oneDayBtnAction(platform::ui::Control& sender);
    void oneWeekBtnAction(platform::ui::Control& sender);
    void oneMonthAction(platform::ui::Control& sender);
    void oneYearBtnAction(platform::ui::Control& sender);
    void beginDateBtnAction(platform::ui::Control& sender);
    void beginTimeBtnAction(platform::ui::Control& sender);
    void endDateBtnAction(platform::ui::Control& sender);
    void endTimeBtnAction(platform::ui::Control& sender);
    void contactAction(platform::ui::Control& sender);
    void backAction(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { backAction(sender); }

    // Ends editing and closes the picker (when it was ever made).
    void removeAllInputView();
    void clearTimeChoiceButton();

    // --- Input.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void touchesBegan(const platform::ui::Touches& touches) override;
    void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager&,
                                                          const std::optional<PersonInfo>& info) override;

    // --- The table has no rows: its header is the content.
    int numberOfSections(platform::ui::TableView&) override { return 0; }
    int numberOfRows(platform::ui::TableView&, int) override { return 0; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override {
        return nullptr;
    }

  protected:
    // --- What each screen gives.
    virtual std::string screenTitle() const = 0;
    // Fills the permit group (150 points high).
    virtual void loadPermitView(const platform::ui::ViewPtr& group) = 0;

    void resetNavigationBarView();
    void loadAddMembersHeaderView();
    void setPeriodViewSelectDateBorder();
    // A stored value of the user preferences ("" when absent).
    static std::string stored(const char* key);
    // Sends the window request: the phone field gives up the keyboard, the busy indicator covers the
    // screen, and the reply shows `successText` (then the members tab reloads and the screen closes)
    // or the judged failure in the standard alert.
    void sendMemberRequest(const char* path, const nlohmann::json& params, const std::string& opType,
                           const std::string& successText);

  private:
    void selectPreset(const platform::ui::ButtonPtr& button, int type);
    // Opens the picker on one of the window buttons; `endOfWindow` picks the end's current value.
    void openPicker(const platform::ui::ButtonPtr& button, bool endOfWindow, bool timeMode);
    platform::ui::ButtonPtr presetButton(
        const std::string& title, const std::string& name, double x, double width,
        void (HFBleMemberFormViewController::*action)(platform::ui::Control&));
    // The caption, the bordered frame and its two buttons of one end ("begin" or "end") of the window.
    platform::ui::ViewPtr windowRow(
        const std::string& caption, const std::string& end, double top, platform::ui::ButtonPtr& dateButton,
        platform::ui::ButtonPtr& timeButton,
        void (HFBleMemberFormViewController::*dateAction)(platform::ui::Control&),
        void (HFBleMemberFormViewController::*timeAction)(platform::ui::Control&));
};
