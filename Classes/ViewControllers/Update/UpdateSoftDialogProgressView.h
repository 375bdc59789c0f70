#pragma once
// The wait for the restarted lock: a white panel with a turning indicator in a square on its left and
// a title beside it ("%@ (%.0f%%)": the text and the value × 100 rounded).

#include <memory>
#include <string>

#include "Classes/Core/Screens/XTProgressHUD.h"
#include "Classes/Views/XTAlertController.h"

class UpdateSoftDialogProgressView : public XTAlertView {
  public:
    static std::shared_ptr<UpdateSoftDialogProgressView> initWithFrame(const platform::ui::Rect& frame) {
        return make<UpdateSoftDialogProgressView>(frame);
    }
    ~UpdateSoftDialogProgressView() override;

    platform::ui::LabelPtr dialogTitleLabel;
    const std::unique_ptr<XTProgressHUD>& progressHUD() const { return progressHUD_; }

    void setProgressValue(double value, const std::string& dialog);
    void showHUD();
    void hideHUD();
    // The indicator starts again (hidden, then shown).
    void viewDidAppear() override;

  protected:
    void didCreate() override;

  private:
    platform::ui::ViewPtr indicatorBox_;
    std::unique_ptr<XTProgressHUD> progressHUD_;
};
using UpdateSoftDialogProgressViewPtr = std::shared_ptr<UpdateSoftDialogProgressView>;
