#pragma once
// The first-unlock guide: a picture over the whole application window, laid over everything the
// first time the unlock button is pressed on this device, until the user closes it with its button.
// The opening under it goes on meanwhile.

#include <memory>

#include "Classes/Views/FormCells.h"
#include "Platform/UIKit/MaterialControls.h"

class HFFirstUnlockLeadInfoView : public BaseView {
  public:
    static constexpr double kFadeDuration = 0.2;
    static constexpr const char* kCloseTitle = "我知道了";

    static std::shared_ptr<HFFirstUnlockLeadInfoView> create(const platform::ui::Rect& frame = {});

    // Closes the guide: fades out, then leaves its superview. Nothing when it is not shown.
    void ensureButtonClicked(platform::ui::Control& sender);

    std::shared_ptr<platform::ui::ImageView> contentView() const { return contentView_.lock(); }
    std::shared_ptr<platform::ui::MaterialButton> ensureButton() const { return ensureButton_.lock(); }

  protected:
    void didCreate() override;

  private:
    // The layout's parts and their style.
    void awakeFromNib();

    std::weak_ptr<platform::ui::ImageView> contentView_;
    std::weak_ptr<platform::ui::MaterialButton> ensureButton_;
};

class HFShowUserHelpInfoHelper {
  public:
    // A new guide over the application's window, fading in; none when no window shows.
    static std::shared_ptr<HFFirstUnlockLeadInfoView> showFirstUnlockUserHelpInfo();
};
