#pragma once
// The rows of the unlock-record and message lists and of the home screen's message section, and
// the home screen's section header with its "更多" button. The cells only prepare their look; the
// screens fill the labels. A cell handed out again is emptied first, so a row never shows the
// values of the row it showed before.

#include <memory>
#include <string>

#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Platform/UIKit/UIKit.h"

// A fixed-layout row of the time-line lists: a content panel, a dot and a bottom line of its own
// whose height is the layout's constant.
class HFRecordBaseCell : public HFHomeTimeBaseCell {
  public:
    platform::ui::ImageViewPtr dotView;
    // The line's height, applied to the line at every layout.
    double bottomSeparateLineViewHeightConstraints = 1;

    void layoutSubviews() override;

  protected:
    // The bottom line of the concrete cell.
    virtual const platform::ui::ViewPtr& bottomLine() const = 0;

    // The parts of the rows, made in `parent` in the order they are added: the dot (made the cell's
    // dotView), a label in the application font, and the line at the bottom (palette colour 6).
    void addDot(const platform::ui::ViewPtr& parent, const platform::ui::Rect& frame, const char* imageName);
    static platform::ui::LabelPtr addLabel(
        const platform::ui::ViewPtr& parent, const platform::ui::Rect& frame, std::string name, double size,
        const platform::ui::Color& color,
        platform::ui::TextAlignment alignment = platform::ui::TextAlignment::Left);
    static platform::ui::ViewPtr addLine(const platform::ui::ViewPtr& parent,
                                         const platform::ui::Rect& frame);
};

// A row of one opening: who, how and when on one line. A reused row is emptied first.
class HFUnlockRowCell : public HFRecordBaseCell {
  public:
    platform::ui::LabelPtr userLabel, actionLabel, timeLabel;

    void prepareForReuse() override;

  protected:
    // The user's name is cut in the middle when too long.
    void awakeFromNib() override;
    // The three labels at their frames (the time's right-aligned, following the right edge).
    void addLabels(const platform::ui::ViewPtr& parent, const platform::ui::Rect& user,
                   const platform::ui::Rect& action, const platform::ui::Rect& time, double userSize,
                   const platform::ui::Color& userColor, const platform::ui::Color& color);
};

class HFUnlockRecordCell : public HFUnlockRowCell {
  public:
    static constexpr double kRowHeight = 55;
    static std::shared_ptr<HFUnlockRecordCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFUnlockRecordCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr contentBgView;
    platform::ui::ViewPtr bottomSeparateLine;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    const platform::ui::ViewPtr& bottomLine() const override { return bottomSeparateLine; }
};

class HFMessageRecordCell : public HFRecordBaseCell {
  public:
    static constexpr double kRowHeight = 82.5;
    static std::shared_ptr<HFMessageRecordCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFMessageRecordCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr contentBgView;
    platform::ui::LabelPtr briefTitleLabel, detailMessageLable, timeLabel;
    platform::ui::ViewPtr bottomSeparateLineView;

    void prepareForReuse() override;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    const platform::ui::ViewPtr& bottomLine() const override { return bottomSeparateLineView; }
};

class HFHomeMessageRecordCell : public HFRecordBaseCell {
  public:
    static std::shared_ptr<HFHomeMessageRecordCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFHomeMessageRecordCell>(reuseIdentifier);
    }
    platform::ui::LabelPtr timeLabel, messageTypeLabel;
    platform::ui::ViewPtr bottomSeparateLineView;

    void prepareForReuse() override;

  protected:
    void loadNibContents() override;
    const platform::ui::ViewPtr& bottomLine() const override { return bottomSeparateLineView; }
};

// A section header with a title at the left and a "更多" button at the right.
class HFHomeTableViewHeaderView : public platform::ui::View {
  public:
    static std::shared_ptr<HFHomeTableViewHeaderView> initWithReuseIdentifier(
        const std::string& reuseIdentifier);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const platform::ui::ViewPtr& contentView() const { return contentView_; }
    const platform::ui::LabelPtr& titleLabel() const { return titleLabel_; }
    const platform::ui::ButtonPtr& rightActionButton() const { return rightActionButton_; }

    // Places the title at (20, 0, 100, height) and the button at (width − 70, 0, 50, height), unless
    // the frame is the zero rectangle or keeps the old size.
    void setFrame(const platform::ui::Rect& frame) override;

  protected:
    void didCreate() override;

  private:
    std::string reuseIdentifier_;
    platform::ui::ViewPtr contentView_;
    platform::ui::LabelPtr titleLabel_;
    platform::ui::ButtonPtr rightActionButton_;
};
using HFHomeTableViewHeaderViewPtr = std::shared_ptr<HFHomeTableViewHeaderView>;
