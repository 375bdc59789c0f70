/*
 * Lays out a section header from its bottom edge up and keeps a pool of such headers for reuse.
 * Icon, title and line are made on first access, and every setFrame places them again together
 * with the accessory. A text, accessory or inset changed afterwards therefore takes its place only
 * at the next setFrame.
 */
#include "Classes/Views/HFHomeTimeBaseCell.h"

#include "Classes/Views/CustomSubTitleCell.h"

using namespace platform::ui;

std::shared_ptr<HFHomeTimeBaseHeaderView> HFHomeTimeBaseHeaderView::initWithReuseIdentifier(
    const std::string& reuseIdentifier) {
    auto header = make<HFHomeTimeBaseHeaderView>({});
    header->reuseIdentifier_ = reuseIdentifier;
    return header;
}

void HFHomeTimeBaseHeaderView::didCreate() {
    View::didCreate();
    contentView_ = add<View>(bounds());
    contentView_->autoresizingMask = FlexibleWidth | FlexibleHeight;
    contentBg_ = contentView_->add<View>({});
    contentBg_->setBackgroundColor(Color::white());
}

const ImageViewPtr& HFHomeTimeBaseHeaderView::imageView() {
    if (!image_) {
        image_ = contentBg_->add<ImageView>({});
        image_->contentMode = ContentMode::Center;
    }
    return image_;
}

const LabelPtr& HFHomeTimeBaseHeaderView::titleLabel() {
    if (!title_) title_ = contentBg_->add<Label>({});
    return title_;
}

const ViewPtr& HFHomeTimeBaseHeaderView::lineView() {
    if (!line_) line_ = contentBg_->add<View>({});
    return line_;
}

void HFHomeTimeBaseHeaderView::setAccessoryView(ViewPtr view) {
    // The old accessory leaves the header before the new one enters; a null view just clears it.
    if (accessory_) accessory_->removeFromSuperview();
    accessory_ = std::move(view);
    if (accessory_) contentBg_->addSubview(accessory_);
}

void HFHomeTimeBaseHeaderView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    if (!contentBg_) return;  // still being made
    contentBg_->setFrame(bounds());
    resetImageAndTitleViewFrame();
}

void HFHomeTimeBaseHeaderView::resetImageAndTitleViewFrame() {
    double W = frame().width(), H = frame().height();
    auto& icon = imageView();
    // Icon and title are measured from the bottom, so extra height becomes space above them. With
    // H = 50 the icon spans 25 to 45, and a title 20 points high also ends at 45.
    icon->setFrame({15, H - 25, 20, 20});
    icon->contentMode = ContentMode::ScaleAspectFit;

    auto& title = titleLabel();
    title->setFrame({45, H - 35, 120, 30});
    if (!title->text().empty()) {
        // Never cut: the title takes the size its text asks for.
        Size s = title->sizeThatFits({CustomSubTitleCell::kUnlimited, 30});
        title->setFrame({45, H - s.height - 5, s.width, s.height});
    }

    auto& line = lineView();
    // The line starts under the icon and ends at the title's right edge: a title 80 wide ends at
    // 125, so the line is 110 long.
    line->setFrame({15, contentBg_->frame().height() - 0.5, title->frame().maxX() - 15, 0.5});
    line->setBackgroundColor(Color::lightGray());

    if (accessory_) {
        // Only a label is sized to its text; another kind of view keeps the size it came with.
        if (auto label = std::dynamic_pointer_cast<Label>(accessory_)) {
            Size s = label->sizeThatFits({CustomSubTitleCell::kUnlimited, H});
            label->setFrame({0, 0, s.width, s.height});
        }
        Rect f = accessory_->frame();
        // The accessory stands on the line. A positive right inset moves it left: 320 - 60 - 15
        // puts a 60-point view at 245.
        accessory_->setFrame({W - f.width() - accessoryViewLeftInset.right,
                              line->frame().minY() - f.height() + accessoryViewLeftInset.top, f.width(),
                              f.height()});
    }
}

HFHomeTimeBaseHeaderViewPtr HFHomeTimeBaseHeaderViewQueue::dequeue() {
    // A header without a superview counts as free. The caller must attach the one it gets before
    // asking again, or the same header is handed out twice.
    for (const auto& header : headers_)
        if (!header->superview()) return header;
    headers_.push_back(HFHomeTimeBaseHeaderView::initWithReuseIdentifier(reuseIdentifier_));
    return headers_.back();
}
