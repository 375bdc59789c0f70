#pragma once
// What the details of one keypad password of a kind-1 lock share (one-time and period): the entry
// (`pwModel`), the password request model, the panel's fields with an icon and a caption at their
// left and a line under them, and the password's text, masked until "查看密码" and the identity
// check reveal it. The text is fetched once and kept for the screen's life. A saved change pops the
// screen and tells the lists ("sendPasswordSuccessNotificationName"); a refusal shows the alert
// "温馨提示" with the service's message (none for a lost session, which shows its own).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/PasswordRecords.h"
#include "Classes/Domain/SecurityVerifyManager.h"
#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"
#include "Classes/ViewControllers/Passwords/HFBlePWBaseViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"
#include "Platform/UIKit/MaterialControls.h"

class HFBlePWDetailViewCtr : public HFBlePWBaseViewCtr {
  public:
    static constexpr const char* kShowPasswordTitle = "查看密码";
    static constexpr const char* kHidePasswordTitle = "隐藏密码";
    // The masked field's text after hiding.
    static constexpr const char* kHiddenText = "000000";
    // The identity check asked before a password shows.
    static constexpr long long kVerifyOption = SecurityVerifyManager::kOptionTouchIDElseGesture;

    std::shared_ptr<HFBlePWDataModel> pwModel;
    // The text once fetched.
    std::optional<std::string> pwText;

    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<HFBleSendPWVCModel>& vcModel();

    // The entry the makers give as the option "pwModel" (its fields); none without one.
    static std::shared_ptr<HFBlePWDataModel> entryOf(const nlohmann::json& options);

    // Each section holds one row, after a clear header.
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    double heightForHeader(platform::ui::TableView&, int) override { return kSectionFooterHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int) override {
        return clearView(table, kSectionFooterHeight);
    }

  protected:
    static constexpr double kFieldRowHeight = 60;
    // A field of a panel in a row of its own (the field's superview) from `y`, kFieldRowHeight high.
    struct FieldRow {
        platform::ui::ViewPtr row;
        platform::ui::TextFieldPtr field;
        platform::ui::ViewPtr line;
    };
    FieldRow addFieldRow(const platform::ui::ViewPtr& panel, double y, const std::string& name,
                         const std::string& icon, const std::string& caption);
    // "（必填）" at the field's right.
    static void markRequired(platform::ui::TextField& field);
    // The flat "查看密码" button beside the field, in the field's superview.
    platform::ui::MaterialButtonPtr addRevealButton(const FieldRow& row);
    // The button's tap: hide, or reveal after the identity check (fetching the text the first time).
    void toggleReveal(platform::ui::Button& button, const platform::ui::TextFieldPtr& field);
    // Saves the entry's change and ends the screen, or shows the refusal. The entry is read again
    // first and the change goes only while the service holds the entry shown (fresh_save): one
    // changed on another phone is shown instead.
    void save(const std::string& pwdType, const nlohmann::json& appendParams);
    // The entry's fields a save sends back, and the list ("search_pwd_type") it is read again from.
    virtual std::vector<std::string> savedFields() = 0;
    virtual const char* listType() const = 0;
    // The fields filled from the entry.
    virtual void reloadData() = 0;
    // Deletes the entry (the current lock's "lock_id" and its "pwd_no"; nothing without them) and
    // ends the screen, or shows the refusal.
    void deleteEntry();
    void showFailure(const service::Answer& answer);

  private:
    void sendChange(const std::string& pwdType, const nlohmann::json& appendParams);
    // The reply to a change: success pops the screen and tells the lists.
    void changeFinished(const service::Answer& answer);
    void fetchText(const platform::ui::TextFieldPtr& field);
    std::shared_ptr<HFBleSendPWVCModel> vcModel_;
};
