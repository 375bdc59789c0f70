#pragma once
// The busy pop-up while a lock is bound: a turning indicator, made anew each time the pop-up shows,
// over a clear panel, with a line saying what is under way.

#include <memory>

#include "Classes/Core/Screens/XTProgressHUD.h"
#include "Classes/Views/XTAlertController.h"

class HFBindLoadAlertView : public XTAlertView {
  public:
    static constexpr double kWidth = 160, kHeight = 130;
    static constexpr const char* kMessage = "正在添加门锁...";

    static std::shared_ptr<HFBindLoadAlertView> create() {
        return make<HFBindLoadAlertView>({0, 0, kWidth, kHeight});
    }
    ~HFBindLoadAlertView() override;

    platform::ui::ViewPtr loadActionBgView;
    platform::ui::LabelPtr messageLabel;
    const std::unique_ptr<XTProgressHUD>& hud() const { return hud_; }

    void viewDidAppear() override;

  protected:
    void didCreate() override;

  private:
    void showIndicator();
    std::unique_ptr<XTProgressHUD> hud_;
};
using HFBindLoadAlertViewPtr = std::shared_ptr<HFBindLoadAlertView>;
