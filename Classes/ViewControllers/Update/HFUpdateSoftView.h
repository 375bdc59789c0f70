#pragma once
// The firmware transfer's pop-up: a progress ring with its percentage ("%d%%", the progress × 100
// truncated), a line saying what is under way and a flat cancel button that calls the action block.

#include <memory>
#include <string>

#include "Classes/Views/HFAddLockerProgressView.h"
#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFUpdateSoftView : public XTAlertView {
  public:
    static constexpr double kWidth = 260, kHeight = 250;

    static std::shared_ptr<HFUpdateSoftView> create() {
        return make<HFUpdateSoftView>({0, 0, kWidth, kHeight});
    }

    HFAddLockerProgressViewPtr progressView;
    platform::ui::LabelPtr progressLabel, messageLabel;
    platform::ui::MaterialButtonPtr cancelButton;

    void setProgeress(double progress, const std::string& message);
    void setProgeress(double progress);
    void setMessage(const std::string& message);
    void setActionButtonClickedBlock(ActionBlock block) override { action_ = std::move(block); }
    void cancelButtonClicked(platform::ui::Control& sender);

    // The percentage text of a progress.
    static std::string percentText(double progress);

  protected:
    void didCreate() override;

  private:
    ActionBlock action_;
};
using HFUpdateSoftViewPtr = std::shared_ptr<HFUpdateSoftView>;
