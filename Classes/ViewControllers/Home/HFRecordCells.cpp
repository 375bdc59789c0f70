#include "Classes/ViewControllers/Home/HFRecordCells.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {

// A label of the row layouts.
LabelPtr rowLabel(const Rect& frame, double size, Color color,
                  TextAlignment alignment = TextAlignment::Left) {
    auto label = Label::create(frame);
    label->font = FontHelper::fontWithName(kAppFontName, size);
    label->textColor = color;
    label->textAlignment = alignment;
    return label;
}

ViewPtr lineView(const Rect& frame) {
    auto line = View::create(frame);
    line->setBackgroundColor(HFColorsHelper::colorForType(6));
    line->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    return line;
}

ImageViewPtr dotImage(const Rect& frame, const char* name) {
    auto dot = ImageView::create(frame, Image::named(name));
    dot->contentMode = ContentMode::ScaleAspectFit;
    return dot;
}

}  // namespace

// --- HFRecordBaseCell

void HFRecordBaseCell::layoutSubviews() {
    HFHomeTimeBaseCell::layoutSubviews();
    if (const auto& line = bottomLine()) {
        Rect f = line->frame();
        line->setFrame({f.minX(), bounds().height() - bottomSeparateLineViewHeightConstraints, f.width(),
                        bottomSeparateLineViewHeightConstraints});
    }
}

// --- HFUnlockRecordCell: dot, user, way, time on one 55-point row.

void HFUnlockRecordCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    contentBgView = View::create({0, 0, 320, kRowHeight});
    contentBgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    contentView()->addSubview(contentBgView);
    dotView = dotImage({22, 23, 8, 8}, "HF_record_List_dot");
    userLabel = rowLabel({45, 0, 110, kRowHeight}, 15, Color::black());
    actionLabel = rowLabel({160, 0, 100, kRowHeight}, 14, Color::darkGray());
    timeLabel = rowLabel({260, 0, 50, kRowHeight}, 14, Color::darkGray(), TextAlignment::Right);
    timeLabel->autoresizingMask = FlexibleLeftMargin;
    bottomSeparateLine = lineView({45, kRowHeight - 1, 275, 1});
    for (ViewPtr v :
         {ViewPtr(dotView), ViewPtr(userLabel), ViewPtr(actionLabel), ViewPtr(timeLabel), bottomSeparateLine})
        contentBgView->addSubview(v);
}

void HFUnlockRecordCell::awakeFromNib() {
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    bottomSeparateLineViewHeightConstraints = 0.5;
    userLabel->lineBreakMode = LineBreakMode::TruncateMiddle;
}

void HFUnlockRecordCell::prepareForReuse() {
    HFRecordBaseCell::prepareForReuse();
    for (const auto& label : {userLabel, actionLabel, timeLabel}) label->setText("");
}

// --- HFMessageRecordCell: dot and type on the first line, the message under it, time at the right.

void HFMessageRecordCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    contentBgView = View::create({0, 0, 320, kRowHeight});
    contentBgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    contentView()->addSubview(contentBgView);
    dotView = dotImage({22, 19, 8, 8}, "HF_record_List_dot");
    briefTitleLabel = rowLabel({45, 8, 200, 25}, 15, Color::black());
    detailMessageLable = rowLabel({45, 35, 265, 40}, 13, Color::darkGray());
    detailMessageLable->numberOfLines = 2;
    detailMessageLable->autoresizingMask = FlexibleWidth;
    timeLabel = rowLabel({250, 8, 60, 25}, 14, Color::darkGray(), TextAlignment::Right);
    timeLabel->autoresizingMask = FlexibleLeftMargin;
    bottomSeparateLineView = lineView({45, kRowHeight - 1, 275, 1});
    for (ViewPtr v : {ViewPtr(dotView), ViewPtr(briefTitleLabel), ViewPtr(detailMessageLable),
                      ViewPtr(timeLabel), bottomSeparateLineView})
        contentBgView->addSubview(v);
}

void HFMessageRecordCell::awakeFromNib() {
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    bottomSeparateLineViewHeightConstraints = 0.5;
}

void HFMessageRecordCell::prepareForReuse() {
    HFRecordBaseCell::prepareForReuse();
    for (const auto& label : {briefTitleLabel, detailMessageLable, timeLabel}) label->setText("");
}

// --- HFHomeMessageRecordCell: dot, type, date and time on one row.

void HFHomeMessageRecordCell::loadNibContents() {
    setFrame({0, 0, 320, 44});
    dotView = dotImage({22, 18, 8, 8}, "HF_home_message_dot");
    messageTypeLabel = rowLabel({45, 0, 130, 44}, 15, Color::black());
    timeLabel = rowLabel({175, 0, 130, 44}, 14, Color::darkGray(), TextAlignment::Right);
    timeLabel->autoresizingMask = FlexibleLeftMargin;
    bottomSeparateLineView = lineView({45, 43, 275, 1});
    for (ViewPtr v :
         {ViewPtr(dotView), ViewPtr(messageTypeLabel), ViewPtr(timeLabel), bottomSeparateLineView})
        contentView()->addSubview(v);
}

void HFHomeMessageRecordCell::prepareForReuse() {
    HFRecordBaseCell::prepareForReuse();
    for (const auto& label : {messageTypeLabel, timeLabel}) label->setText("");
}

// --- HFHomeTableViewHeaderView

std::shared_ptr<HFHomeTableViewHeaderView> HFHomeTableViewHeaderView::initWithReuseIdentifier(
    const std::string& reuseIdentifier) {
    auto header = make<HFHomeTableViewHeaderView>({});
    header->reuseIdentifier_ = reuseIdentifier;
    return header;
}

void HFHomeTableViewHeaderView::didCreate() {
    View::didCreate();
    contentView_ = View::create(bounds());
    contentView_->autoresizingMask = FlexibleWidth | FlexibleHeight;
    addSubview(contentView_);
    titleLabel_ = Label::create();
    titleLabel_->textAlignment = TextAlignment::Left;
    titleLabel_->textColor = Color::black();
    rightActionButton_ = Button::create(Button::Type::Custom);
    rightActionButton_->setTitle(std::string("更多"), StateNormal);
    contentView_->addSubview(titleLabel_);
    contentView_->addSubview(rightActionButton_);
}

void HFHomeTableViewHeaderView::setFrame(const Rect& frame) {
    const Rect old = this->frame();
    View::setFrame(frame);
    if (!titleLabel_) return;  // still being made
    if (frame == Rect() || (frame.width() == old.width() && frame.height() == old.height())) return;
    const double height = frame.height();
    titleLabel_->setFrame({20, 0, 100, height});
    rightActionButton_->setFrame({frame.width() - 70, 0, 50, height});
}
