#include "Classes/Views/CustomSubTitleCell.h"

#include <algorithm>

#include "Platform/UIKit/Application.h"

using namespace platform::ui;

void CustomSubTitleCell::initWithStyle() {
    CustomPaperCell::initWithStyle();
    customContentView()->setBackgroundColor(Color::clear());
    box_->autoresizingMask = FlexibleWidth | FlexibleHeight;
    showContentSeparatorLine = true;
}

const ViewPtr& CustomSubTitleCell::customContentView() {
    if (!box_) {
        box_ = contentView()->add<View>(bounds());
        box_->setBackgroundColor(Color::clear());
    }
    return box_;
}

const ImageViewPtr& CustomSubTitleCell::customImageView() {
    if (!image_)
        image_ = customContentView()->add<ImageView>({});
    else
        customContentView()->bringSubviewToFront(image_);
    return image_;
}

const LabelPtr& CustomSubTitleCell::label(LabelPtr& slot, double fontSize, TextAlignment alignment,
                                          int lines) {
    if (!slot) {
        slot = customContentView()->add<Label>({});
        slot->font = Font::system(fontSize);
        slot->textColor = Color::black();
        slot->textAlignment = alignment;
        slot->numberOfLines = lines;
    } else {
        customContentView()->bringSubviewToFront(slot);
    }
    return slot;
}

const LabelPtr& CustomSubTitleCell::customLeftTitleLabel() {
    return label(leftTitle_, 17, TextAlignment::Left, 1);
}
const LabelPtr& CustomSubTitleCell::customLeftSubTitleLabel() {
    return label(leftSubTitle_, 13, TextAlignment::Left, 0);
}
const LabelPtr& CustomSubTitleCell::customRightTitleLabel() {
    return label(rightTitle_, 17, TextAlignment::Right, 1);
}
const LabelPtr& CustomSubTitleCell::customRightSubTitleLabel() {
    return label(rightSubTitle_, 13, TextAlignment::Right, 1);
}

const ViewPtr& CustomSubTitleCell::contentSeparatorlineView() {
    if (!contentLine_) {
        contentLine_ = customContentView()->add<View>({});
        contentLine_->setBackgroundColor(Color::black());
    } else {
        customContentView()->bringSubviewToFront(contentLine_);
    }
    return contentLine_;
}

const ViewPtr& CustomSubTitleCell::bottomSeparatorlineView() {
    if (!bottomLine_) {
        bottomLine_ = contentView()->add<View>({});
        bottomLine_->setBackgroundColor(Color::lightGray());
    }
    contentView()->bringSubviewToFront(bottomLine_);
    return bottomLine_;
}

void CustomSubTitleCell::setCustomAccessoryView(ViewPtr view) {
    accessory_ = std::move(view);
    if (accessory_) customContentView()->addSubview(accessory_);
}

void CustomSubTitleCell::clearSubViews() {
    image_.reset();
    leftTitle_.reset();
    contentLine_.reset();
    leftSubTitle_.reset();
    rightTitle_.reset();
    rightSubTitle_.reset();
    customContentView()->removeAllSubviews();
    if (accessory_) {
        Rect f = accessory_->frame();
        accessory_->setFrame({frame().width(), 0, f.width(), f.height()});
        box_->addSubview(accessory_);
    }
}

Size CustomSubTitleCell::labelTextSize(const LabelPtr& label, Size limit) {
    if (!label || label->text().empty()) return {};
    Size s = label->font.sizeOf(label->text(), limit.width, label->numberOfLines);
    return {std::min(s.width, limit.width), std::min(s.height, limit.height)};
}

Rect CustomSubTitleCell::getImageAndTextSeparatorLineRect() const {
    return contentLine_ ? contentLine_->frame() : Rect{};
}

void CustomSubTitleCell::layoutColumn(const LabelPtr& title, const LabelPtr& subtitle, double x, double width,
                                      double height, double gap, bool alignRight) {
    Size titleSize = labelTextSize(title, {width, kUnlimited});
    Size subSize = labelTextSize(subtitle, {width, kUnlimited});
    double block = titleSize.height;
    if (subtitle) {
        block = titleSize.height + subSize.height;
        if (block + 5 > height) block = height - 10;
    }
    if (title && subtitle) block += gap;
    double top = (height - block) / 2;
    auto place = [&](const LabelPtr& label, Size size, double y) {
        if (!label) return;
        double lx = alignRight ? x + width - size.width : x;
        label->setFrame({lx, y, size.width, size.height});
    };
    place(title, titleSize, top);
    place(subtitle, subSize, top + block - subSize.height);
}

void CustomSubTitleCell::loadSubViewForCellRect(const Rect& rect) {
    double W = rect.width(), H = rect.height();
    const EdgeInsets& in = contentInset;
    auto& box = customContentView();
    box->autoresizingMask = AutoresizingNone;
    double CW = W - in.left - in.right, CH = H - in.top - in.bottom;
    box->setFrame({in.left, in.top, CW, CH});

    auto& paper = customPaperView();
    paper->setFrame({});
    paper->removeFromSuperview();
    box->addSubview(paper);
    box->sendSubviewToBack(paper);
    if (addPaperEffect()) paper->setFrame(box->bounds());

    // The image, centred in a square of the box's height at the left.
    std::optional<Rect> imageColumn;
    if (image_) {
        if (image_->image) image_->setFrame({{0, 0}, image_->image->size()});
        image_->setCenter({CH / 2, CH / 2});
        if (showContentSeparatorLine) {
            auto& line = contentSeparatorlineView();
            line->setFrame({CH, 10, 1, CH - 20});
            line->setBackgroundColor(contentSeparatorlineColor.value_or(Color::clear()));
            imageColumn = Rect{0, 0, CH, CH};
        } else {
            if (contentLine_) contentLine_->removeFromSuperview();
            contentLine_.reset();
            imageColumn = Rect{0, 0, image_->frame().maxX() + 5, CH};
        }
    }
    double x = imageColumn ? imageColumn->maxX() + 5 : 20;

    double textRight = CW;
    if (accessory_) {
        Rect f = accessory_->frame();
        accessory_->setCenter({0.95 * CW, CH / 2});
        if (accessory_->frame().maxX() >= CW) accessory_->setCenter({CW - f.width() / 2 - 10, CH / 2});
        textRight = accessory_->frame().minX();
    }
    double textWidth = textRight - x - 5;

    bool left = leftTitle_ || leftSubTitle_, right = rightTitle_ || rightSubTitle_;
    if (left && right) {
        layoutColumn(leftTitle_, leftSubTitle_, x, textWidth / 2, CH, 5, false);
        layoutColumn(rightTitle_, rightSubTitle_, x + textWidth / 2, textWidth / 2, CH, 10, true);
    } else if (left) {
        layoutColumn(leftTitle_, leftSubTitle_, x, textWidth, CH, 5, false);
    } else if (right) {
        layoutColumn(rightTitle_, rightSubTitle_, x, textWidth, CH, 10, true);
    }

    if (showBottomSeparatorLine) {
        auto& line = bottomSeparatorlineView();
        const EdgeInsets& s = separatorlineInset;
        line->setFrame({s.left, H - 0.5 + s.top, W - s.left - s.right, 0.5});
        if (bottomSeparatorlineColor) line->setBackgroundColor(bottomSeparatorlineColor);
    } else if (bottomLine_) {
        bottomLine_->removeFromSuperview();
        bottomLine_.reset();
    }
}

void CustomSubTitleCell::addSpearatorLineForGrounpCellCount(long count, IndexPath indexPath,
                                                            double cellHeight) {
    long row = indexPath.row;
    if (row != count - 1 && row != 0) {
        showBottomSeparatorLine = false;
    } else {
        showBottomSeparatorLine = true;
        separatorlineInset = {row == 0 ? 0.5 - cellHeight : 0, 0, 0, 0};
    }
    placeSingleRowLine(
        count == 1 ? std::optional<Rect>(Rect{0, cellHeight - 0.5, Screen::width(), 0.5}) : std::nullopt,
        bottomSeparatorlineColor.value_or(Color::clear()));
}

void CustomSubTitleCell::setSelected(bool selected, bool animated) {
    CustomPaperCell::setSelected(selected, animated);
    if (selectionStyle == SelectionStyle::None && image_) image_->highlighted = selected;
}
