#pragma once
// The base cells of every table: a touch ripple over the content (CustomPaperCell) and a bottom
// line of the cell's own with the rule that draws a grouped section's lines (BaseTableViewCell),
// so that tables switch the platform's separators off.
//
// Cells built in code are made with `create<T>(style, reuseIdentifier)` (which runs
// initWithStyle()); cells with a fixed layout of parts with `fromNib<T>()` (which builds the parts
// in loadNibContents() and then runs awakeFromNib()).

#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class CustomPaperCell : public platform::ui::TableViewCell {
  public:
    template <class T = CustomPaperCell>
    static std::shared_ptr<T> create(Style style = Style::Default, const std::string& reuseIdentifier = {}) {
        auto cell = createAs<T>(style, reuseIdentifier);
        static_cast<CustomPaperCell*>(cell.get())->initWithStyle();
        return cell;
    }
    template <class T>
    static std::shared_ptr<T> fromNib(const std::string& reuseIdentifier = {}) {
        auto cell = createAs<T>(Style::Default, reuseIdentifier);
        CustomPaperCell* base = cell.get();
        base->loadNibContents();
        base->awakeFromNib();
        return cell;
    }

    // The ripple view over the content view, made on first use.
    const platform::ui::MaterialTappableViewPtr& customPaperView();
    bool addPaperEffect() const { return addPaperEffect_; }
    virtual void setAddPaperEffect(bool on);
    // The tap circle's colour (black at 20 % when none); used at the next setAddPaperEffect(true).
    std::optional<platform::ui::Color> paperEffectColor;

  protected:
    virtual void initWithStyle() { setAddPaperEffect(true); }
    virtual void loadNibContents() {}
    virtual void awakeFromNib() { setAddPaperEffect(true); }
    // The ripple view leaves the content view for a panel of the cell, filling it when the
    // ripple is on (the panel cells do this on every layout).
    void movePaperViewInto(const platform::ui::ViewPtr& panel);
    // The bottom line of a section's only row, a direct subview of the cell: one view, shown at
    // `frame` or (none) hidden, so a reused cell never keeps a stale line.
    void placeSingleRowLine(std::optional<platform::ui::Rect> frame, platform::ui::Color color);

  public:
    const platform::ui::ViewPtr& singleRowBottomLineView() const { return singleRowLine_; }

  private:
    platform::ui::MaterialTappableViewPtr paper_;
    platform::ui::ViewPtr singleRowLine_;
    bool addPaperEffect_ = false;
};

class BaseTableViewCell : public CustomPaperCell {
  public:
    // Rows of a grouped section are this high.
    static constexpr double kGroupRowHeight = 55;

    bool showBottomSeparatorLine() const { return showBottomSeparatorLine_; }
    void setShowBottomSeparatorLine(bool show);
    std::optional<platform::ui::Color> bottomSeparatorlineColor() const { return lineColor_; }
    void setBottomSeparatorlineColor(std::optional<platform::ui::Color> color);
    double separatorlineHeight() const { return lineHeight_; }
    void setSeparatorlineHeight(double height);
    const platform::ui::EdgeInsets& separatorlineInset() const { return lineInset_; }
    void setSeparatorlineInset(const platform::ui::EdgeInsets& insets);
    // The line, a direct subview of the cell, made on demand and brought to the front.
    const platform::ui::ViewPtr& bottomSeparatorlineView();
    void resetSeparatorViewFrame();

    // Lines of a grouped section of 55-point rows: above the first row and below the last.
    void addSpearatorLineForGrounpCellCount(long count, platform::ui::IndexPath indexPath);
    void setFrame(const platform::ui::Rect& frame) override;

  protected:
    void initWithStyle() override;
    void awakeFromNib() override;
    void clearBackgrounds();

  private:
    bool showBottomSeparatorLine_ = false;
    std::optional<platform::ui::Color> lineColor_;
    double lineHeight_ = 1.0;
    platform::ui::EdgeInsets lineInset_;
    platform::ui::ViewPtr line_;
};
using BaseTableViewCellPtr = std::shared_ptr<BaseTableViewCell>;
