#pragma once
// The older send-key screen of the current lock, in one of two modes set before it loads:
// - 1, "授权门锁": a phone number, a name and a window inside the user's own window on the lock (and,
//   for a user who may authorise others, whether the new user may too); "授权" and its confirmation
//   record the key ("%@lock/auth.do"), "授权成功" then tells the key list and closes the screen;
// - 0, "发送一次性密码": a phone number and a name; "确认" and its confirmation have the service issue a
//   one-time password ("%@pwd/edit.do") and the SMS composer opens with it for that number.
// Any other mode shows the one-time layout under "授权门锁" and sends nothing. A refusal shows its message
// and keeps the fields.
//
// The window lives only in the four button titles: `strat()` and `end()` read them as
// "yyyy-MM-dd HH:mm:00". Every window check clips the buttons to the user's own window when the two
// touch, so a second tap sends the clipped window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/ContactManager.h"
#include "Classes/Views/DatePickerView.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/UIKit.h"

// The older summary screen's row record; the screen keeps it unread.
class SummarizeDataModel;

inline constexpr const char* kSendKeySucessNotification = "sendKeySucessNotification";

class SendKeyViewController : public BaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::TextFieldDelegate,
                              public ContactManagerDelegate {
  public:
    static constexpr const char* kGrantPath = "%@lock/auth.do";
    static constexpr const char* kOneTimePath = "%@pwd/edit.do";
    static constexpr std::size_t kMobileMaxLength = 11;
    // The shortest window that may be granted, in seconds.
    static constexpr std::int64_t kLeastWindowSeconds = 3600;

    // Made by name ("sendkeyType", default 1; "model" kept as
    // given).
    static std::shared_ptr<SendKeyViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(SendKeyViewController);
    ~SendKeyViewController() override;

    // --- Set by the opener before the screen loads.
    std::int64_t sendkeyType = 1;
    std::weak_ptr<SummarizeDataModel> model;
    // What the opener passed as "model" (the summary row's texts); not read either.
    nlohmann::json modelOptions;

    // --- Views.
    platform::ui::ImageViewPtr navView;
    platform::ui::ButtonPtr leftBarBtn;
    std::shared_ptr<platform::ui::ScrollView> contentScrollView;
    platform::ui::TableViewPtr sendTableView;
    platform::ui::ViewPtr timeBgView, fastSelctView, stratBcakVIew, endBackVIew;
    platform::ui::ImageViewPtr timeHeadImg, stratImg, endImg;
    platform::ui::SwitchPtr selectTimeSwith;
    platform::ui::ButtonPtr oneDayButton, hebdomadButtton, oneMonthButton, oneYearButton, unlimitedButton;
    platform::ui::ButtonPtr stratButton, stratMinthButton, endButton, endMinthButton;
    platform::ui::ViewPtr manageBackImg;
    platform::ui::ImageViewPtr manageImg;
    platform::ui::SwitchPtr manageSwith;
    platform::ui::MaterialButtonPtr sendbutton;
    platform::ui::TextFieldPtr iphoneField, nameTextField;
    platform::ui::ButtonPtr addContactButton;
    DatePickerViewPtr datePickerView;
    ContactManagerPtr contactManager;
    // 1: the new user may authorise others; 2: may not.
    int authorType = 2;
    std::vector<CellDictionary> dataArray, headArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool isAuthorising() const { return sendkeyType == 1; }

    // --- The window: "yyyy-MM-dd HH:mm:00" of the buttons; none in one-time password mode.
    std::optional<std::string> strat() const;
    std::optional<std::string> end() const;
    // Fills the window of a preset type from now.
    void getNowTime(int type);
    // The preset end from `from` (1 hour, 1 day, 7 days, 1 month, 1 year, the user's own end).
    platform::Micros getDateForTimeType(int type, platform::Micros from) const;
    platform::Micros transformDate(platform::Micros date, int clean, bool isStartTime) const;
    // "yyyy-MM-dd HH:mm:ss" to milliseconds since 1970 as decimal text.
    std::string turnTime(const std::string& text) const;
    // Checks the window against the user's own, shows the first reason it fails, then clips.
    bool validateAuthorTime();
    // The password as the SMS shows it (groups of 4-3-3 for ten characters, else of 4).
    std::string getSeparatedPWText(const std::optional<std::string>& text) const;

    // --- Actions.
    void OneDayAction(platform::ui::Control& sender);
    void hebdomadAction(platform::ui::Control& sender);
    void oneMonthAction(platform::ui::Control& sender);
    void oneYearAction(platform::ui::Control& sender);
    void unlimitedAction(platform::ui::Control& sender);
    void stratAction(platform::ui::Control& sender);
    void stratMinthAction(platform::ui::Control& sender);
    void endAction(platform::ui::Control& sender);
    void endMinthAction(platform::ui::Control& sender);
    void ManageAction(platform::ui::Control& sender);
    void addContactAction(platform::ui::Control& sender);
    void sendMassageAction(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override;
    // Ends editing in both fields and closes the picker.
    void removeAllInputView();
    void clearTimeChoiceButton();

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;

    // --- Input.
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void touchesBegan(const platform::ui::Touches& touches) override;
    void contactManagerFinishSelectedPersonWithPersonInfo(ContactManager&,
                                                          const std::optional<PersonInfo>& info) override;

  private:
    static constexpr double kHeaderHeight = 5;
    static constexpr double kLockRowHeight = 70;
    static constexpr double kPersonRowHeight = 55;

    void createTimeView();
    void createManageView();
    // Places the send button under what shows and sets the scrolling it needs.
    void createSendbutton();
    void addData();
    platform::ui::ButtonPtr presetButton(const platform::ui::ViewPtr& bar, const char* title,
                                         const char* name, double x, double width,
                                         void (SendKeyViewController::*action)(platform::ui::Control&));
    platform::ui::ViewPtr windowRow(const char* name, double top, const char* imageName,
                                    platform::ui::ImageViewPtr& image, platform::ui::ButtonPtr& dateButton,
                                    platform::ui::ButtonPtr& timeButton,
                                    void (SendKeyViewController::*dateAction)(platform::ui::Control&),
                                    void (SendKeyViewController::*timeAction)(platform::ui::Control&));
    void selectPreset(const platform::ui::ButtonPtr& button, int type);
    void openPicker(const platform::ui::ButtonPtr& button, bool endOfWindow, bool timeMode);
    void resetAuthorTime(std::int64_t start, std::int64_t end, std::int64_t userStart, std::int64_t userEnd);
    void netWorkNormolWithParams(const nlohmann::json& params, const std::string& url);
    void netWorkOnceTimeKeyWithParams(const nlohmann::json& params, const std::string& url);
    // The standard alert over the screen.
    void alert(const std::string& message);

    int boundsObserver_ = 0;
};
