#pragma once
// What the lock and the gateway hand-over forms share: a table of form rows (a field per row, its
// text kept in `arrayCellContent` at the field's index, which is also its tag), the work-order look-up
// that fills the form, the operator list and its drop-down, the region panel on the region wheel, the
// checks in `promptLabel`, the confirmation pop-up and the hand-over request. A form gives its rows,
// its question, and the path and target of its request.
//
// Rows 0 to 3 are the same in every form: the work-order number, the phone number twice, the operator.
// Rows carry the work-order key that fills them and the parameter they are sent as; the region row
// shows the region text of the work order's code, and the code travels as `regionCode`.
//
// One work-order look-up is out at a time: a reply for a number no longer in the field is dropped and
// the field's 11-character text, if any, is looked up then.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/FormCells.h"
#include "Classes/Views/RegionWheel.h"
#include "Platform/UIKit/UIKit.h"

inline constexpr const char* kBackLockerListViewNotification = "kBackLockerListViewNotification";

struct TurnOverField {
    enum class Kind {
        Typed,     // any text
        Filtered,  // letters, digits and "_", at most 11
        Operator,  // chosen from the operator list
        Heading,   // a caption row, never edited
        Region,    // opens the region panel
    };
    const char* title;
    const char* icon;
    const char* fieldName;  // the text field's name
    int section;
    Kind kind = Kind::Typed;
    const char* workOrderKey = nullptr;  // the look-up's key that fills it
    const char* param = nullptr;         // sent under this name
    bool lockedByOperator = false;       // not editable once a work order names an operator
    bool indented = false;               // a left margin of 40
};

class HFTurnOverFormViewController : public HFBaseViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public platform::ui::TextFieldDelegate {
  public:
    static constexpr int kWorkNumber = 0, kMobile = 1, kMobileAgain = 2, kOperator = 3;
    static constexpr std::size_t kWorkNumberLength = 11;
    static constexpr double kRowHeight = 55, kHeaderHeight = 7, kFooterHeight = 1;
    static constexpr double kOperatorListSize = 200, kOperatorRowHeight = 30;
    static constexpr double kPanelSlide = 0.5;
    static constexpr const char* kPersonalOperator = "个人";
    static constexpr const char* kOperatorListPath = "%@common/dic/operator_list.do";
    static constexpr const char* kWorkOrderPath = "%@work/view.do";

    // --- Views.
    platform::ui::ImageViewPtr navView;
    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr footerView;
    platform::ui::MaterialButtonPtr changeBtn;
    platform::ui::LabelPtr promptLabel;
    platform::ui::ViewPtr pickerView;  // the region panel
    platform::ui::PickerViewPtr addressPickerView;
    platform::ui::MaterialButtonPtr sureBtn;
    platform::ui::TextFieldPtr workNum;  // the work-order field as last laid out
    platform::ui::ButtonPtr downPullBtn;
    platform::ui::ViewPtr downPullBgView;
    platform::ui::TableViewPtr downPullBgTableView;

    // --- State.
    std::vector<std::string> arrayCellContent;
    nlohmann::json arrayProvider = nlohmann::json::array();  // {"name", "code"} each
    std::optional<std::string> regionCode;
    std::shared_ptr<RegionWheel> wheel;
    bool isGetFromWorkNum = false;
    bool downPullBtnFlag = true;
    bool isClear = false;

    void viewDidLoad() override;

    const std::vector<TurnOverField>& fields() const { return fields_; }
    // The field's index by its title (-1 when none).
    int indexOf(const std::string& title) const;

    // --- Requests.
    void getProviderList();
    void getWorkNumX();
    // The work-order field changed.
    void textFieldChanged(platform::ui::Control& sender);

    // --- Operators.
    void downPullAction(platform::ui::Control& sender);
    void setDownPullBgView();

    // --- Region panel.
    void showMyPicker();
    void hideMyPicker();
    void sureAction(platform::ui::Control& sender);
    // The region text into the region row and the code into `regionCode` (kept when the choice has none).
    void setRegionAddress(const RegionChoice& choice);

    // --- Confirming.
    void turnGatewayOverAction(platform::ui::Control& sender);
    void back(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { back(sender); }

    // --- Table.
    int numberOfSections(platform::ui::TableView& table) override;
    int numberOfRows(platform::ui::TableView& table, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView& table, int section) override;
    double heightForFooter(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

    // --- Fields.
    bool shouldChangeCharacters(platform::ui::TextField& field, platform::ui::TextRange range,
                                const std::string& text) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldEndEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  protected:
    // --- What each form gives.
    virtual std::string screenTitle() const = 0;
    virtual std::vector<TurnOverField> formFields() const = 0;
    // "确认移交门锁给用户" or "确认移交网关给用户".
    virtual std::string question() const = 0;
    virtual std::string transferPath() const = 0;
    // The name and value of what is handed over ("lock_id" and the stored lock id).
    virtual std::pair<std::string, std::string> transferTarget() const = 0;
    // False: the hand-over lacks what it must send; "输入不能为空" shows and nothing is sent.
    virtual bool readyToHandOver() const { return true; }
    // The service has taken the hand-over: what the phone keeps of the device goes with it.
    virtual void handedOver() {}

    // Rows 0 to 3, which every form starts with, then the form's own house rows, then the address rows
    // every form ends with.
    static std::vector<TurnOverField> fieldsAround(std::vector<TurnOverField> houseRows);
    // Icon of the house rows.
    static constexpr const char* kRoomIcon = "TTV_lock_manage_room_num";
    // A stored value of the user preferences ("" when absent).
    static std::string stored(const char* key);

  private:
    std::optional<int> regionIndex() const;
    platform::ui::IndexPath pathOf(int index) const;
    std::optional<int> indexAt(platform::ui::IndexPath path) const;
    // Field texts into the shown rows without rebuilding them (the one being edited keeps its own).
    void redrawFields();
    void fillFromWorkOrder(const nlohmann::json& order);
    // True on success; otherwise the standard alert (no alert for a lost session, which shows its own,
    // nor for an unanswered request).
    bool judged(const service::Answer& answer);
    void send(const std::string& path, const nlohmann::json& params,
              std::function<void(const nlohmann::json& data)> success);
    void confirmed(const std::vector<std::pair<std::string, std::string>>& captured);
    void chooseOperator(int row);
    platform::ui::ViewPtr makePanel();

    std::vector<TurnOverField> fields_;
    std::optional<std::string> lookingUp_;  // the number whose look-up is out
};
