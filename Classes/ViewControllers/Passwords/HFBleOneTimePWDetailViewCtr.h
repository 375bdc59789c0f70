#pragma once
// One one-time password of the current kind-1 lock: the phone number it went to, its remark (the only
// thing to change, saved with "保存"), the time it has left (or the end of an ended one) and its text,
// masked until revealed. The fields are filled when the entry is set and when the view is built;
// nothing refreshes the time left while the screen is open.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/Passwords/HFBlePWDetailViewCtr.h"

class HFBleOneTimePWDetailViewCtr : public HFBlePWDetailViewCtr {
  public:
    static constexpr const char* kTitle = "一次性密码详情";
    static constexpr const char* kSaveTitle = "保存";
    static constexpr const char* kCellIdentifier = "oneTimePWCell";
    // The time left before the entry is filled in.
    static constexpr const char* kDefaultTimeLeft = "2小时";

    // Made by name; it takes the option "pwModel".
    static std::shared_ptr<HFBleOneTimePWDetailViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFBleOneTimePWDetailViewCtr);

    // --- Views.
    platform::ui::ViewPtr oneTimePWDetailBgView;
    platform::ui::TextFieldPtr oneTimePWDetailPhoneNumberTF, oneTimePWDetailUserRemarkNameTF,
        oneTimePWDetailVaildTimeTF, oneTimePWDetailPWTF;
    platform::ui::ViewPtr phoneNumberLineView, remarkNameLineView, vaildTimeLineView, pwLineView;
    platform::ui::MaterialButtonPtr showPWButton, oneTimePWEditEnsureButton;

    // A non-empty entry refills the fields at once.
    void setPwModel(std::shared_ptr<HFBlePWDataModel> entry);
    void viewDidLoad() override;
    void reloadData() override;

    // --- Actions.
    void leftBarButtonClicked(platform::ui::Control& sender) { buttonClicked(sender); }
    void showPWButtonClicked(platform::ui::Control& sender);
    void oneTimePWEditEnsureButtonClicked(platform::ui::Control& sender);
    void tgrClicked(platform::ui::GestureRecognizer& gesture);

    // --- Table: one row holding the panel.
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override;

  protected:
    std::string screenTitle() const override { return kTitle; }
    std::vector<std::string> savedFields() override { return {"pwd_user_name"}; }
    const char* listType() const override { return HFBleMenebersVCModel::kOneTimePasswords; }

  private:
    void buildPanel();
};
