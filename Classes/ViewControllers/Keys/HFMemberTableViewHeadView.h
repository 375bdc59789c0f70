#pragma once
// The section header of the members tab of the lock kinds other than "1": an icon, a thin line after
// it, the section's title and a bottom line that starts 52 points in when asked. Its background
// colour is the content view's.

#include <memory>
#include <string>

#include "Platform/UIKit/UIKit.h"

class HFMemberTableViewHeadView : public platform::ui::View {
  public:
    static constexpr double kHeight = 55;
    static std::shared_ptr<HFMemberTableViewHeadView> create();

    platform::ui::ViewPtr contentView, otherHeadBackView;
    platform::ui::ImageViewPtr otherHaedTopImg, otherHeadTopImg, otherHeadImg, headImgLine, bottomImg;
    platform::ui::LabelPtr otherHeadLabel;
    // The bottom line's left inset.
    double bottomImgLayer = 0;

    const std::string& headLabelText() const { return headLabelText_; }
    void setHeadLabelText(const std::string& text);
    const std::string& headImgText() const { return headImgText_; }
    void setHeadImgText(const std::string& name);
    bool bottomImgWidth() const { return bottomImgWidth_; }
    // YES starts the bottom line 52 points in; NO leaves it.
    void setBottomImgWidth(bool on);
    void setBackgroundColor(std::optional<platform::ui::Color> color) override;

  protected:
    void didCreate() override;

  private:
    std::string headLabelText_, headImgText_;
    bool bottomImgWidth_ = false;
};
