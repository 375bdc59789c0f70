#pragma once
// A one-of-N choice shown as a row of round check boxes with titles: tapping a box selects it,
// clears the one selected before and sends value-changed. The check marks are drawn in code.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKit.h"

// The round check box: its unselected image normally, its selected image when highlighted.
class UICheckBox : public platform::ui::ImageView {
  public:
    // Replaces both images, only when both are given.
    void setCheckBoxSelectedImage(platform::ui::ImagePtr selected, platform::ui::ImagePtr unselected);
    // Draws one of the two images at the view's size in pixels (scale 1, so it shows sharp).
    platform::ui::ImagePtr checkBoxImageForSelected(bool selected) const;
    // The drawing of that image: a white ring of radius m/2 − 2 (m the smaller side in pixels),
    // line width 2; the selected one adds a blue disc of radius m/4 in the middle.
    static void drawCheckBox(platform::ui::GraphicsContext& ctx, platform::ui::Size pixels, bool selected);
};
using UICheckBoxPtr = std::shared_ptr<UICheckBox>;

class UICheckBoxSegment : public platform::ui::View {
  public:
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    const UICheckBoxPtr& checkBox() const { return checkBox_; }
    const platform::ui::LabelPtr& titleLabel() const { return titleLabel_; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // Lays the box and the label out for a size: the box 2H/3 square, the label after it.
    void layoutParts(platform::ui::Size size);

    std::string displayText() const override { return title_; }
    bool dumpsSubviews() const override { return false; }

  protected:
    void didCreate() override;

  private:
    bool selected_ = false;
    UICheckBoxPtr checkBox_;
    platform::ui::LabelPtr titleLabel_;
    std::string title_;
};
using UICheckBoxSegmentPtr = std::shared_ptr<UICheckBoxSegment>;

class UICheckBoxSegmentControl : public platform::ui::Control {
  public:
    static constexpr double kMinimumHeight = 30;

    static std::shared_ptr<UICheckBoxSegmentControl> create(const platform::ui::Rect& frame) {
        return make<UICheckBoxSegmentControl>(frame);
    }

    void setCheckItems(std::vector<std::string> items);
    const std::vector<std::string>& items() const { return items_; }
    void setItemTitleFont(const platform::ui::Font& font) { font_ = font; }
    // Starts at 0 although no box shows selected before the first tap; setting it only stores it.
    long selectedSegmentIndex = 0;
    const std::vector<UICheckBoxSegmentPtr>& segments() const { return segments_; }

    void touchesEnded(const platform::ui::Touches& touches) override;
    std::string dumpLine() const override;

  private:
    void loadItems();
    long indexForTouchPoint(platform::ui::Point p) const;

    std::vector<std::string> items_;
    std::vector<UICheckBoxSegmentPtr> segments_;
    std::optional<platform::ui::Font> font_;
};
using UICheckBoxSegmentControlPtr = std::shared_ptr<UICheckBoxSegmentControl>;
