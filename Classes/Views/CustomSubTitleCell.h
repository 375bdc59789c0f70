#pragma once
// A settings-style cell built in code: an optional image at the left, a left and a right column of
// title and subtitle, an optional accessory view, an optional line between image and text, and a
// bottom line with a grouped-section rule of its own. It lays itself out only when told:
// configure it, then loadSubViewForCellRect(); on reuse call clearSubViews() first.

#include <limits>
#include <memory>
#include <optional>

#include "Classes/Views/BaseTableViewCell.h"

class CustomSubTitleCell : public CustomPaperCell {
  public:
    static std::shared_ptr<CustomSubTitleCell> create(Style style, const std::string& reuseIdentifier) {
        return CustomPaperCell::create<CustomSubTitleCell>(style, reuseIdentifier);
    }

    // The parts, made on first use (a part takes part in the layout once it exists).
    const platform::ui::ViewPtr& customContentView();
    const platform::ui::ImageViewPtr& customImageView();
    const platform::ui::LabelPtr& customLeftTitleLabel();
    const platform::ui::LabelPtr& customLeftSubTitleLabel();
    const platform::ui::LabelPtr& customRightTitleLabel();
    const platform::ui::LabelPtr& customRightSubTitleLabel();
    const platform::ui::ViewPtr& contentSeparatorlineView();
    const platform::ui::ViewPtr& bottomSeparatorlineView();
    const platform::ui::ViewPtr& customAccessoryView() const { return accessory_; }
    void setCustomAccessoryView(platform::ui::ViewPtr view);

    platform::ui::EdgeInsets contentInset;
    bool showContentSeparatorLine = true;
    std::optional<platform::ui::Color> contentSeparatorlineColor;
    bool showBottomSeparatorLine = false;
    std::optional<platform::ui::Color> bottomSeparatorlineColor;
    platform::ui::EdgeInsets separatorlineInset;

    void clearSubViews();
    void loadSubViewForCellRect(const platform::ui::Rect& rect);
    // The size of a label's text in its font within the limits; zero without label or text.
    static platform::ui::Size labelTextSize(const platform::ui::LabelPtr& label, platform::ui::Size limit);
    platform::ui::Rect getImageAndTextSeparatorLineRect() const;
    // Call before loadSubViewForCellRect(), which makes or removes the bottom line.
    void addSpearatorLineForGrounpCellCount(long count, platform::ui::IndexPath indexPath, double cellHeight);

    void setSelected(bool selected, bool animated = false) override;

    static constexpr double kUnlimited = std::numeric_limits<float>::max();

  protected:
    void initWithStyle() override;

  private:
    const platform::ui::LabelPtr& label(platform::ui::LabelPtr& slot, double fontSize,
                                        platform::ui::TextAlignment alignment, int lines);
    // Lays out one column's title and subtitle; `gap` is added between them when both exist.
    void layoutColumn(const platform::ui::LabelPtr& title, const platform::ui::LabelPtr& subtitle, double x,
                      double width, double height, double gap, bool alignRight);

    platform::ui::ViewPtr box_, contentLine_, bottomLine_, accessory_;
    platform::ui::ImageViewPtr image_;
    platform::ui::LabelPtr leftTitle_, leftSubTitle_, rightTitle_, rightSubTitle_;
};
using CustomSubTitleCellPtr = std::shared_ptr<CustomSubTitleCell>;
