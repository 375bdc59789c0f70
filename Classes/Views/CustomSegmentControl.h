#pragma once
// The program's own segmented control: equal-width title segments with short grey dividers and a
// 1-point underline under the selected title that slides to a new selection. A handle is told the
// selected index after every selection and after every rebuild (insertion, bounds change).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/UIKit.h"

// One segment: a centred title label sized to its text, and a button over the whole segment.
class CustomSegment : public platform::ui::View {
  public:
    const platform::ui::LabelPtr& titleLabel();
    const platform::ui::ButtonPtr& actionButton();
    void setTitle(const std::string& title);
    void setFrame(const platform::ui::Rect& frame) override;
    // The driver finds a segment by its title; the control's own line shows them all.
    std::string displayText() const override { return titleLabel_ ? titleLabel_->text() : std::string(); }
    bool dumpsSubviews() const override { return false; }

  private:
    void fitLabel();
    platform::ui::LabelPtr titleLabel_;
    platform::ui::ButtonPtr actionButton_;
};
using CustomSegmentPtr = std::shared_ptr<CustomSegment>;

class CustomSegmentControl : public platform::ui::View {
  public:
    using SelectedHandle = std::function<void(long index)>;
    static constexpr int kButtonTagBase = 100;
    static constexpr double kDividerHeight = 15;

    static std::shared_ptr<CustomSegmentControl> create(const platform::ui::Rect& frame) {
        return make<CustomSegmentControl>(frame);
    }

    // An empty title is ignored; an index past the end appends.
    void insertSegmentForTitle(const std::string& title, std::size_t index);
    // An empty handle is ignored (the former one stays).
    void setSelectedHandle(SelectedHandle handle);
    // Selects as a tap would.
    void setSelectedAtIndex(long index);
    void setTitleColor(const platform::ui::Color& c) { titleColor_ = c; }
    void setSelectedColor(const platform::ui::Color& c) { selectedColor_ = c; }
    void setTitleFont(const platform::ui::Font& f) { titleFont_ = f; }
    long selectedIndex() const { return selectedIndex_; }

    const std::vector<std::string>& titlesArray() const { return titles_; }
    const std::vector<CustomSegmentPtr>& segmentsArray() const { return segments_; }
    const platform::ui::ViewPtr& actionMoveLineView() const { return line_; }

    void setFrame(const platform::ui::Rect& frame) override;
    void setBounds(const platform::ui::Rect& bounds) override;
    std::string dumpLine() const override;

  private:
    void reloadSegmentItems();
    CustomSegmentPtr segmentAtIndex(std::size_t i);
    void actionButtonClicked(platform::ui::Control& sender);
    void select(long index);
    platform::ui::Rect underlineFrameFor(long index);

    std::vector<std::string> titles_;
    std::vector<CustomSegmentPtr> segments_;
    platform::ui::ViewPtr line_;
    platform::ui::Color titleColor_ = platform::ui::Color::black();
    platform::ui::Color selectedColor_ = platform::ui::Color::rgb(1, 0, 0);
    platform::ui::Font titleFont_ = platform::ui::Font::system(13);
    long selectedIndex_ = 0;
    SelectedHandle handle_;
};
using CustomSegmentControlPtr = std::shared_ptr<CustomSegmentControl>;
