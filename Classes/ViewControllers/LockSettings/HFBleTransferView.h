#pragma once
// The hand-over confirmation pop-up: the question and the receiving phone number, which the caller
// sets, over "确定" and "取消". The caller shows it through the pop-up manager and dismisses it itself;
// the buttons only call the action block (1 and 0). The lock and the gateway hand-overs share it.

#include <memory>

#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFBleTransferView : public XTAlertView {
  public:
    static constexpr double kWidth = 270, kHeight = 170;

    static std::shared_ptr<HFBleTransferView> create() {
        return make<HFBleTransferView>({0, 0, kWidth, kHeight});
    }

    platform::ui::LabelPtr phoneNum, tips;
    platform::ui::MaterialButtonPtr ensureButton, cancelButton;

    // Keeps a copy; none clears it.
    void setActionButtonClickedBlock(ActionBlock block) override { block_ = std::move(block); }

  protected:
    void didCreate() override;

  private:
    void clicked(long index);
    ActionBlock block_;
};
using HFBleTransferViewPtr = std::shared_ptr<HFBleTransferView>;
