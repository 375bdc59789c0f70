#pragma once
// The older form of a password the lock keeps in a slot (the function password, the custom unlock
// password): the current lock in a head row, then the password now set behind "查看" / "隐藏" and the
// new password twice, and a "确认" footer. The password now set is fetched silently on appearing
// ("%@pwd/view.do" with the form's kind) and kept for the screen's life; it shows only after the
// identity check, hiding needs none, and a press while a fetch runs is ignored. "确认" passes the
// identity check first, then the form's own checks and change (`modfiyPWAction`). The keyboard moves
// the table only while it covers the confirm button. Bluetooth off closes the screen after loading.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/PasswordCommandVCModel.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class CurrentPasswordFormViewCtr : public BaseViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kShowTitle = "查看";
    static constexpr const char* kHideTitle = "隐藏";
    // The masked field's text while the password is hidden.
    static constexpr const char* kHiddenText = "000000";
    static constexpr const char* kNoAddress = "房东暂未设置门锁地址";
    static constexpr double kRowHeight = 60;

    // A row of the password section.
    struct Row {
        std::optional<std::string> imgName;
        std::string text;
        platform::ui::TextFieldPtr textfield;
    };

    ~CurrentPasswordFormViewCtr() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The bar's back button.
    void buttonClicked(platform::ui::Control& sender) override;
    void leftBarAction(platform::ui::Control& sender) override { buttonClicked(sender); }

    // Calls `finish` (when given) with done once the password now set is known, else fetches it: found
    // or not set, done; a failure shows its dialog and gives its error.
    void getOldPasswordShowHUD(bool showHUD, std::function<void(platform::Status)> finish);
    // "查看" after the identity check, "隐藏" at once.
    void showOldPWButtonClicked(platform::ui::Control& sender);
    void showOldPWActionForActionSender();
    // The identity check, then `modfiyPWAction`.
    void setPWButtonClicked(platform::ui::Control& sender);
    // The form's checks and change.
    virtual void modfiyPWAction() = 0;

    void keyboardShow(const platform::Notification& notification);
    void keyboardHide();
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

    platform::ui::TableViewPtr tableView;
    platform::ui::TextFieldPtr oldPasswordTF, setNewPasswordTF, ensureNewPasswordTF;
    platform::ui::MaterialButtonPtr showOldPWButton, setPWButton;
    std::vector<Row> dataArray;
    std::weak_ptr<platform::ui::TextField> currentEditingTF;
    // The password now set, once fetched; empty until then.
    std::string oldPassword;
    bool isRequestOldPW = false;

    // --- Table: the lock, then the password rows.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    int numberOfRows(platform::ui::TableView&, int section) override {
        return section == 0 ? 1 : static_cast<int>(dataArray.size());
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath p) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    double heightForFooter(platform::ui::TableView&, int section) override { return section == 1 ? 10 : 0; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;

  protected:
    struct Texts {
        const char* title;
        // "%@pwd/view.do"'s "op_type" of the form's password.
        const char* viewOpType;
        // The dialog of "查看" without a password set.
        const char* notSet;
        const char* newPlaceholder;
        const char* againPlaceholder;
        // The image of the current-password row.
        const char* passwordImage;
    };
    explicit CurrentPasswordFormViewCtr(Texts texts) : texts_(texts) {}

    // The form's command model, made when the screen loads (with the screen as its screen).
    virtual std::shared_ptr<PasswordCommandVCModel> makeCommandModel() = 0;
    // The stored current lock's text, "" without one.
    static std::string stored(const char* key);
    // The standard alert over the screen.
    void alert(const std::string& message);
    // The two entries and the stored lock, once the checks passed: editing ends and the busy
    // indicator shows.
    struct Change {
        std::string password, lockId, lockNo;
    };
    Change beginChange();

  private:
    void loadData();
    platform::ui::TextFieldPtr makeField(const std::string& name, const std::string& placeholder);
    void showFetched();

    Texts texts_;
    std::shared_ptr<PasswordCommandVCModel> commandModel_;
};
