#pragma once
// The older change of the account's mobile number, one class in three stages chosen by `count`:
// 1 a code to the current number, 2 the new number, 3 a code to the new number and the change.
// Each stage pushes a new screen for the next. Once the service took the change, the new number is
// stored, the session ended and "changeIphoneNumberSucessNotification" posted before
// "修改手机号码成功" tells it; closing it shows the login screen.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/GBverifyButton.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

inline constexpr const char* kChangeIphoneNumberSucessNotification = "changeIphoneNumberSucessNotification";

class ChangeIphoneNmuberViewController : public BaseViewController {
  public:
    // Made by name, with the options "count",
    // "iphoneNumer", "code" and "iphoneNmberNew".
    static std::shared_ptr<ChangeIphoneNmuberViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(ChangeIphoneNmuberViewController);

    ~ChangeIphoneNmuberViewController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void createViews();
    void createButton();

    void gbverAction(platform::ui::Control& sender);
    void nextAction(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    std::int64_t count = 1;
    std::string iphoneNumer, code, iphoneNmberNew;
    platform::ui::MaterialButtonPtr nextButton;
    GBverifyButtonPtr gbverifyButton;
    platform::ui::LabelPtr titlelabel;
    platform::ui::TextFieldPtr iphoneTextField;
    platform::ui::ImageViewPtr headImg;
    platform::ui::ViewPtr bgView, buttonBgView;

  private:
    void pushStage(std::int64_t stage, const std::string& newNumber);
};
