#pragma once
// The older login password change of the user centre: old, new and again, each at most 20
// characters, with no length rule of its own (the server decides). A success ends the session (see
// ChangeLoginPasswordRequest.h).

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

class ChangePassWordViewController : public BaseViewController, public platform::ui::TextFieldDelegate {
  public:
    static constexpr int kOldTag = 1021, kNewTag = 1022, kAgainTag = 1023;
    static constexpr std::size_t kMaxLength = 20;
    static constexpr const char* kChangeEvent = "050801";
    static constexpr const char* kSuccessText = "修改密码成功";

    // Made by name (option "mobile", unused).
    static std::shared_ptr<ChangePassWordViewController> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(ChangePassWordViewController);
    void viewDidLoad() override;
    void createTextFiled();
    // Records its usage event on every tap, then checks and sends.
    void changeAction(platform::ui::Control&);
    // Both pop the screen.
    void buttonClicked(platform::ui::Control&) override;
    void leftBarAction(platform::ui::Control&) override;
    void resignAllTextField();

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // Given by the opener; the screen does not use it.
    std::int64_t mobile = 0;
    platform::ui::ViewPtr bgView;
    platform::ui::TextFieldPtr oldPasswordField, passwordField, affirmPasswordField;
    platform::ui::ImageViewPtr oldPasswordImg, passwordImg, affirmPasswordImg;
    platform::ui::MaterialButtonPtr changeButton;
};
