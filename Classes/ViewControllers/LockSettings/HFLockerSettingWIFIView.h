#pragma once
// The password pop-up of the Wi-Fi lists: the chosen network's name, a hidden password field with an
// eye button that shows or hides its characters, over "取消" and "确定". It only collects the text:
// the buttons call the action block with (0, none) and (1, the field's text, "" when empty), the
// text handed over as typed; the caller dismisses the pop-up.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFLockerSettingWIFIView : public XTAlertView {
  public:
    static constexpr double kHeight = 200;
    static constexpr const char* kTitle = "请输入WiFi密码";
    static constexpr const char* kPlaceholder = "请输入50个以内的数字和字母";
    static constexpr long kCancelIndex = 0;
    static constexpr long kEnsureIndex = 1;
    using ActionBlock = std::function<void(long index, const std::optional<std::string>& text)>;

    // As wide as the screen less 30 points.
    static std::shared_ptr<HFLockerSettingWIFIView> create();

    platform::ui::LabelPtr titleLabel, messageLabel;
    platform::ui::TextFieldPtr wifiPasswordTF;
    platform::ui::MaterialButtonPtr cancelButton, ensureButton;

    const std::string& wifiDefaultName() const { return wifiDefaultName_; }
    // The name alone is the message.
    void setWifiDefaultName(const std::string& name);
    // None removes the block; both buttons then do nothing.
    void setActionButtonClickedBlock(ActionBlock block) { block_ = std::move(block); }
    // The pop-up family's form: the text comes as a std::string in the information, none on cancel.
    void setActionButtonClickedBlock(XTAlertView::ActionBlock block) override;

    void cancelButtonClicked(platform::ui::Control&);
    void ensureButtonClicked(platform::ui::Control&);
    void secureTextEntryButtonClicked(platform::ui::Control&);

  protected:
    void didCreate() override;

  private:
    void resetInputTF();
    void resetButton();

    std::string wifiDefaultName_;
    ActionBlock block_;
};
using HFLockerSettingWIFIViewPtr = std::shared_ptr<HFLockerSettingWIFIView>;
