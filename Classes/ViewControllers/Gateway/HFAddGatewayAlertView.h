#pragma once
// The add pop-up of the gateway search: a remark name (the node number when left empty), the region
// (from a region picker that opens under the pop-up at the picker's own default region) and a detailed
// address, over "取消" and the save button. The buttons only call the block: save (0, {}), cancel
// (1, {}); the caller checks the fields and dismisses the pop-up.

#include <memory>
#include <optional>
#include <string>

#include "Classes/Views/HFLocationPickerView.h"
#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFAddGatewayAlertView : public XTAlertView, public platform::ui::TextFieldDelegate {
  public:
    static constexpr double kHeight = 300;
    static constexpr double kPickerHeight = 282;
    static constexpr long kSaveIndex = 0, kCancelIndex = 1;

    // As wide as the screen less 30 points.
    static std::shared_ptr<HFAddGatewayAlertView> create();

    const std::string& defaultRemarkName() const { return defaultRemarkName_; }
    // Also the remark field's placeholder.
    void setDefaultRemarkName(const std::string& name);
    // The field's text, or the default remark when the field is empty.
    std::string remarkName() const;
    const std::optional<std::string>& regionCode() const { return regionCode_; }
    const std::optional<std::string>& earaAddress() const { return earaAddress_; }
    std::string detailAddress() const { return detailLocationTF->text(); }
    void setActionButtonClickedBlock(ActionBlock block) override { block_ = std::move(block); }

    void saveButtonClicked(platform::ui::Control&);
    void cancelButtonClicked(platform::ui::Control&);
    // The region field opens the picker instead of a keyboard.
    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;

    platform::ui::TextFieldPtr remarkNameTF, addLocationTF, areaInfoTF, detailLocationTF;
    platform::ui::MaterialButtonPtr saveButton, cancelButton;
    HFLocationPickerViewPtr lockationPicker;

  protected:
    void didCreate() override;

  private:
    void showPicker();
    void regionChosen(const std::optional<std::string>& code, const std::string& text);

    std::string defaultRemarkName_;
    std::optional<std::string> regionCode_, earaAddress_;
    ActionBlock block_;
};
using HFAddGatewayAlertViewPtr = std::shared_ptr<HFAddGatewayAlertView>;

// The pop-up of a full gateway search that found nothing; its one button calls the block (0, none).
class HFSearchGatewayFailAlertView : public XTAlertView {
  public:
    static constexpr double kHeight = 200;
    static constexpr const char* kMessage = "未搜索到可添加的网关，请确认网关已通电并靠近手机后重新搜索。";

    static std::shared_ptr<HFSearchGatewayFailAlertView> create();
    // Closes the pop-up showing first, then keeps the block.
    void setActionButtonClickedBlock(ActionBlock block) override;
    void ensureButtonClicked(platform::ui::Control&);

    platform::ui::MaterialButtonPtr ensureButton;

  protected:
    void didCreate() override;

  private:
    ActionBlock block_;
};
using HFSearchGatewayFailAlertViewPtr = std::shared_ptr<HFSearchGatewayFailAlertView>;
