#include "Classes/Views/CustomSegmentControl.h"

using namespace platform::ui;

// --- CustomSegment

const LabelPtr& CustomSegment::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = add<Label>({});
        titleLabel_->textAlignment = TextAlignment::Center;
    }
    return titleLabel_;
}

const ButtonPtr& CustomSegment::actionButton() {
    if (!actionButton_) actionButton_ = add<Button>(bounds());
    return actionButton_;
}

void CustomSegment::setTitle(const std::string& title) {
    titleLabel()->setText(title);
    fitLabel();
}

void CustomSegment::fitLabel() {
    if (!titleLabel_) return;
    Size s = titleLabel_->font.sizeOf(titleLabel_->text());
    titleLabel_->setFrame({0, 0, s.width, std::min(s.height, bounds().height())});
    titleLabel_->setCenter(bounds().center());
}

void CustomSegment::setFrame(const Rect& frame) {
    View::setFrame(frame);
    if (actionButton_) actionButton_->setFrame(bounds());
    fitLabel();
}

// --- CustomSegmentControl

void CustomSegmentControl::setFrame(const Rect& frame) {
    Rect old = bounds();
    View::setFrame(frame);
    if (bounds() != old) reloadSegmentItems();
}

void CustomSegmentControl::setBounds(const Rect& b) {
    Rect old = bounds();
    View::setBounds(b);
    if (bounds() != old) reloadSegmentItems();
}

void CustomSegmentControl::insertSegmentForTitle(const std::string& title, std::size_t index) {
    if (title.empty()) return;
    if (index < titles_.size())
        titles_.insert(titles_.begin() + static_cast<long>(index), title);
    else
        titles_.push_back(title);
    reloadSegmentItems();
}

void CustomSegmentControl::setSelectedHandle(SelectedHandle handle) {
    if (handle) handle_ = std::move(handle);
}

CustomSegmentPtr CustomSegmentControl::segmentAtIndex(std::size_t i) {
    while (segments_.size() <= i) segments_.push_back(add<CustomSegment>({}));
    return segments_[i];
}

void CustomSegmentControl::reloadSegmentItems() {
    removeAllSubviews();
    // Without titles nothing is shown, selected or reported.
    if (titles_.empty()) return;
    if (selectedIndex_ >= static_cast<long>(titles_.size())) selectedIndex_ = 0;
    double n = static_cast<double>(titles_.size()), w = bounds().width() / n, h = bounds().height();
    auto weak = weakAs<CustomSegmentControl>();
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto seg = segmentAtIndex(i);
        seg->titleLabel()->font = titleFont_;
        seg->titleLabel()->textColor = titleColor_;
        seg->setFrame({w * i + 1, 0, w - 2, h});
        seg->setTitle(titles_[i]);
        auto& button = seg->actionButton();
        button->removeTargets(TouchUpInside);
        button->addTarget(
            [weak](Control& sender) {
                if (auto self = weak.lock()) self->actionButtonClicked(sender);
            },
            TouchUpInside);
        button->tag = kButtonTagBase + static_cast<int>(i);
        // A segment kept from the last reload comes back after removeAllSubviews().
        if (seg->superview().get() != this) addSubview(seg);
        if (i >= 1)
            add<View>({w * i, (h - kDividerHeight) / 2, 1, kDividerHeight})
                ->setBackgroundColor(Color::lightGray());
    }
    line_ = add<View>({});
    line_->setBackgroundColor(selectedColor_);
    View::performWithoutAnimation([&] { line_->setFrame(underlineFrameFor(selectedIndex_)); });
    select(selectedIndex_);
}

Rect CustomSegmentControl::underlineFrameFor(long index) {
    auto& label = segments_[static_cast<std::size_t>(index)]->titleLabel();
    Rect f = label->convertRectTo(label->bounds(), this);
    return {f.x(), bounds().height() - 1, f.width(), 1};
}

void CustomSegmentControl::actionButtonClicked(Control& sender) {
    select(sender.tag - kButtonTagBase);
}

void CustomSegmentControl::setSelectedAtIndex(long index) {
    if (index < 0 || index >= static_cast<long>(titles_.size())) return;
    select(index);
}

void CustomSegmentControl::select(long index) {
    if (index < 0 || index >= static_cast<long>(titles_.size())) return;
    segments_[static_cast<std::size_t>(selectedIndex_)]->titleLabel()->textColor = titleColor_;
    selectedIndex_ = index;
    segments_[static_cast<std::size_t>(index)]->titleLabel()->textColor = selectedColor_;
    auto line = line_;
    Rect to = underlineFrameFor(index);
    View::animate(0.3, [line, to] { line->setFrame(to); });
    if (handle_) handle_(selectedIndex_);
}

std::string CustomSegmentControl::dumpLine() const {
    std::string line = "segments:";
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        bool sel = static_cast<long>(i) == selectedIndex_;
        line += (i ? " | " : " ") + (sel ? "*" + titles_[i] + "*" : titles_[i]);
    }
    return line;
}
