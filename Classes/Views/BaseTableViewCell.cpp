/*
 * Gives table cells a touch effect and hand-drawn separator lines. The paper view that shows the
 * touch is made on first use and can be moved into a subclass's panel. The separator exists only
 * while it is shown, and its frame is worked out again from lineInset_ and lineHeight_ when the
 * cell's frame or the inset changes. Grouped lists set all of this per row through
 * addSpearatorLineForGrounpCellCount.
 */
#include "Classes/Views/BaseTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

// --- CustomPaperCell ------------------------------------------------------------------------

const MaterialTappableViewPtr& CustomPaperCell::customPaperView() {
    if (!paper_) {
        paper_ = contentView()->add<MaterialTappableView>(bounds());
        paper_->setRaised(false);
        paper_->material.tapCircleColor = Color::clear();
        paper_->setRaised(false);
        // Keeps the paper as large as its parent when the cell is resized.
        paper_->autoresizingMask = FlexibleWidth | FlexibleHeight;
    }
    paper_->setBackgroundColor(Color::clear());
    return paper_;
}

void CustomPaperCell::setAddPaperEffect(bool on) {
    addPaperEffect_ = on;
    auto& paper = customPaperView();
    if (on) {
        paper->material.backgroundFadeColor = Color::clear();
        // paperEffectColor is read at this moment, so a colour set later needs another call to
        // show.
        paper->material.tapCircleColor = paperEffectColor.value_or(Color::white(0, 0.2));
        paper->material.backgroundFadeColor = Color::white(1, 0.2);
    } else {
        paper->material.tapCircleColor = Color::clear();
        paper->setHidden(true);
    }
}

void CustomPaperCell::movePaperViewInto(const ViewPtr& panel) {
    auto& paper = customPaperView();
    paper->setFrame({});
    paper->removeFromSuperview();
    // Without a panel the paper stays detached, kept alive by paper_, until a later call gives it
    // a parent.
    if (!panel) return;
    panel->addSubview(paper);
    // With the effect off the paper keeps its empty frame and covers nothing in the panel.
    if (addPaperEffect_) paper->setFrame(panel->bounds());
}

void CustomPaperCell::placeSingleRowLine(std::optional<Rect> frame, Color color) {
    if (!frame) {
        if (singleRowLine_) singleRowLine_->setHidden(true);
        return;
    }
    if (!singleRowLine_) singleRowLine_ = add<View>(*frame);
    singleRowLine_->setFrame(*frame);
    singleRowLine_->setBackgroundColor(color);
    singleRowLine_->setHidden(false);
}

// --- BaseTableViewCell ----------------------------------------------------------------------

void BaseTableViewCell::clearBackgrounds() {
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
}

void BaseTableViewCell::initWithStyle() {
    CustomPaperCell::initWithStyle();
    clearBackgrounds();
    setAddPaperEffect(true);
    lineHeight_ = 1.0;
}

// Cells from a nib do not pass through initWithStyle, so the same setup is repeated here; their
// subviews already exist and can take the app font.
void BaseTableViewCell::awakeFromNib() {
    lineHeight_ = 1.0;
    clearBackgrounds();
    setAddPaperEffect(true);
    FontHelper::resetSubViewsNewFontName(kAppFontName, contentView());
}

void BaseTableViewCell::setFrame(const Rect& frame) {
    CustomPaperCell::setFrame(frame);
    // The line is placed from the cell's height, so without this it would stay at the old bottom
    // edge after a resize.
    resetSeparatorViewFrame();
}

const ViewPtr& BaseTableViewCell::bottomSeparatorlineView() {
    if (!line_) line_ = add<View>({});
    // Raised on each call, so views added since cannot cover the line.
    bringSubviewToFront(line_);
    return line_;
}

void BaseTableViewCell::resetSeparatorViewFrame() {
    if (!line_) return;
    Size s = frame().size;
    // A 320 × 44 cell with a left inset of 15 and a height of 1 gets the line {15, 43, 305, 1}.
    line_->setFrame({lineInset_.left, s.height - lineInset_.bottom - lineHeight_,
                     s.width - lineInset_.left - lineInset_.right, lineHeight_});
}

void BaseTableViewCell::setShowBottomSeparatorLine(bool show) {
    showBottomSeparatorLine_ = show;
    if (show) {
        bottomSeparatorlineView();
        resetSeparatorViewFrame();
    } else if (line_) {
        // The view is dropped, not hidden, so a line shown again is a new view and needs its
        // colour set again.
        line_->removeFromSuperview();
        line_.reset();
    }
}

void BaseTableViewCell::setSeparatorlineInset(const EdgeInsets& insets) {
    lineInset_ = insets;
    resetSeparatorViewFrame();
}

void BaseTableViewCell::setBottomSeparatorlineColor(std::optional<Color> color) {
    lineColor_ = color;
    if (line_) line_->setBackgroundColor(color);
}

void BaseTableViewCell::setSeparatorlineHeight(double height) {
    lineHeight_ = height;
    if (line_) {
        // The top edge stays in place; the next resetSeparatorViewFrame measures from the bottom
        // inset again.
        Rect f = line_->frame();
        line_->setFrame({f.x(), f.y(), f.width(), height});
    }
}

void BaseTableViewCell::addSpearatorLineForGrounpCellCount(long count, IndexPath indexPath) {
    long row = indexPath.row;
    // Of three rows, row 0 gets a top line, row 1 none and row 2 a bottom line. A single row is
    // both first and last and is treated as first here.
    bool first = row == 0, last = row == count - 1;
    if (!first && !last) {
        setShowBottomSeparatorLine(false);
    } else {
        // The height comes first because the insets below subtract lineHeight_. For the first row,
        // y is the cell's height − (kGroupRowHeight − 0.5) − 0.5, which is 0 when the cell is
        // kGroupRowHeight tall.
        setSeparatorlineHeight(0.5);
        setShowBottomSeparatorLine(true);
        // The colour reaches only an existing line, so this follows the call that shows it.
        setBottomSeparatorlineColor(HFColorsHelper::colorForType(4));
        // The first row's line lies on its top edge, the last row's on its bottom edge.
        setSeparatorlineInset(first ? EdgeInsets{0, 0, kGroupRowHeight - lineHeight_, 0} : EdgeInsets{});
    }
    // A section's only row also gets a line along its bottom; one view, kept for reuse and hidden
    // whenever the row stands among others.
    placeSingleRowLine(
        count == 1 ? std::optional<Rect>(Rect{0, kGroupRowHeight - lineHeight_, Screen::width(), lineHeight_})
                   : std::nullopt,
        HFColorsHelper::colorForType(4));
}
