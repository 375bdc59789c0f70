/*
 * Draws check boxes and arranges them with titles in a row in which a tap moves the selection. The
 * control makes one segment for each title, sizes it to its text and then sizes itself to the
 * whole row. A finished touch is mapped to a segment by its frame; the newly chosen segment is
 * marked, the former one cleared, and ValueChanged is sent.
 */
#include "Classes/Views/UICheckBoxSegmentControl.h"

#include <algorithm>

using namespace platform::ui;

// --- UICheckBox

void UICheckBox::setCheckBoxSelectedImage(ImagePtr selected, ImagePtr unselected) {
    // The images are replaced as a pair or not at all, so the two states cannot end up with
    // mismatched pictures.
    if (!selected || !unselected) return;
    highlightedImage = std::move(selected);
    image = std::move(unselected);
}

ImagePtr UICheckBox::checkBoxImageForSelected(bool selected) const {
    // Points times the screen scale: a box of 20 points at scale 2 needs an image of 40 pixels.
    Size px{bounds().width() * Screen::scale(), bounds().height() * Screen::scale()};
    return Image::make(selected ? "checkBoxSelected" : "checkBoxUnselected", px, 1);
}

void UICheckBox::drawCheckBox(GraphicsContext& ctx, Size pixels, bool selected) {
    double m = std::min(pixels.width, pixels.height);
    Point c{pixels.width / 2, pixels.height / 2};
    // The margin of 2 leaves room for the stroke. In 40 pixels the radius is 18 and the line
    // reaches out to 19, inside the edge at 20; the dot's radius is 10.
    double r = m / 2 - 2;
    ctx.setStrokeColor(Color::white());
    ctx.setLineWidth(2);
    ctx.strokePath(Path::oval({c.x - r, c.y - r, 2 * r, 2 * r}));
    if (!selected) return;
    double d = m / 4;
    ctx.setFillColor(Color::rgb(0, 0, 1));
    ctx.fillPath(Path::oval({c.x - d, c.y - d, 2 * d, 2 * d}));
}

// --- UICheckBoxSegment

void UICheckBoxSegment::didCreate() {
    checkBox_ = add<UICheckBox>({});
    titleLabel_ = add<Label>({});
    titleLabel_->textColor = Color::black();
    layoutParts(bounds().size);
}

void UICheckBoxSegment::layoutParts(Size size) {
    double h = size.height, w = size.width, box = 2 * h / 3;
    checkBox_->setFrame({0, (h - box) / 2, box, box});
    // Must follow the setFrame above, because the image size is taken from the box's bounds.
    checkBox_->setCheckBoxSelectedImage(checkBox_->checkBoxImageForSelected(true),
                                        checkBox_->checkBoxImageForSelected(false));
    titleLabel_->setFrame({box + 5, 0, w - box - 10, h});
}

void UICheckBoxSegment::setSelected(bool selected) {
    selected_ = selected;
    // The selected picture is held as the highlighted image, so this flag is what switches the
    // pictures.
    checkBox_->highlighted = selected;
}

void UICheckBoxSegment::setTitle(const std::string& title) {
    title_ = title;
    titleLabel_->setText(title);
}

// --- UICheckBoxSegmentControl

void UICheckBoxSegmentControl::setCheckItems(std::vector<std::string> items) {
    items_ = std::move(items);
    loadItems();
}

void UICheckBoxSegmentControl::loadItems() {
    // Boxes beyond the titles leave the list and the screen.
    while (segments_.size() > items_.size()) {
        segments_.back()->removeFromSuperview();
        segments_.pop_back();
    }
    double h = std::max(bounds().height(), kMinimumHeight);
    Font font = font_.value_or(Font::system(15));
    double right = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Measured as one line with practically no width limit. With h 30 and a text 40 wide the
        // segment is 75: the box takes 20, and layoutParts leaves the title 75 - 20 - 10 = 45.
        double width = h + 5 + font.sizeOf(items_[i], 1e9, 1).width;
        Rect frame{right, 0, width, h};
        // Existing segments are reused, so a selected mark stays with its position even when the
        // title there changes.
        if (i >= segments_.size()) segments_.push_back(add<UICheckBoxSegment>(frame));
        auto& seg = segments_[i];
        seg->setFrame(frame);
        seg->layoutParts(frame.size);
        seg->setTitle(items_[i]);
        seg->titleLabel()->setBackgroundColor(Color::clear());
        seg->titleLabel()->font = font;
        right = frame.maxX();
    }
    Rect f = frame();
    // The origin is kept and the width becomes the sum of the segments; an empty list gives width
    // 0.
    setFrame({f.x(), f.y(), right, h});
}

long UICheckBoxSegmentControl::indexForTouchPoint(Point p) const {
    for (std::size_t i = 0; i < segments_.size(); ++i)
        if (segments_[i]->frame().contains(p)) return static_cast<long>(i);
    return -1;
}

void UICheckBoxSegmentControl::touchesEnded(const Touches& touches) {
    Control::touchesEnded(touches);
    if (touches.empty()) return;
    long index = indexForTouchPoint(touches.front().locationIn(this));
    if (index < 0) return;
    auto& seg = segments_[static_cast<std::size_t>(index)];
    // Tapping the selected segment changes nothing and sends no event, so a choice cannot be
    // tapped off.
    if (seg->isSelected()) return;
    seg->setSelected(true);
    // The stored index may be negative or lie beyond a list that has since been shortened, so it
    // is checked before use.
    if (index != selectedSegmentIndex && selectedSegmentIndex >= 0 &&
        selectedSegmentIndex < static_cast<long>(segments_.size()))
        segments_[static_cast<std::size_t>(selectedSegmentIndex)]->setSelected(false);
    // Stored before the event goes out, so that handlers read the new index.
    selectedSegmentIndex = index;
    sendActions(ValueChanged);
}

// For two titles A and B with the first selected, this gives "check boxes: (•) A | ( ) B".
std::string UICheckBoxSegmentControl::dumpLine() const {
    std::string line = "check boxes:";
    for (std::size_t i = 0; i < segments_.size(); ++i)
        line += (i ? " | " : " ") + std::string(segments_[i]->isSelected() ? "(•) " : "( ) ") +
                segments_[i]->title();
    return line;
}
