/*
 * Builds the row cells and the section header of the record lists in code, on a 320-point design
 * width that autoresizing masks then fit to the real one. Each cell's loadNibContents makes the
 * dot, labels and bottom line through the helpers of the base cell. The awakeFromNib steps work on
 * those views, so they have to run after it. Layout later puts the bottom line at its final
 * height, and reuse blanks the label texts.
 */
#include "Classes/ViewControllers/Home/HFRecordCells.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

// --- HFRecordBaseCell

void HFRecordBaseCell::layoutSubviews() {
    // The base lays out first, because the code below reads the result and overrides the line's
    // place. In a row 55 high with a constant of 0.5 the line lands at y 54.5, whatever height
    // addLine gave it; its x and width are kept.
    HFHomeTimeBaseCell::layoutSubviews();
    if (const auto& line = bottomLine()) {
        Rect f = line->frame();
        line->setFrame({f.minX(), bounds().height() - bottomSeparateLineViewHeightConstraints, f.width(),
                        bottomSeparateLineViewHeightConstraints});
    }
}

void HFRecordBaseCell::addDot(const ViewPtr& parent, const Rect& frame, const char* imageName) {
    dotView = parent->add<ImageView>(frame, "dotView");
    dotView->image = Image::named(imageName);
    dotView->contentMode = ContentMode::ScaleAspectFit;
}

LabelPtr HFRecordBaseCell::addLabel(const ViewPtr& parent, const Rect& frame, std::string name, double size,
                                    const Color& color, TextAlignment alignment) {
    // Only a right-aligned label gets a mask here. A caller that wants a left one to stretch sets
    // the mask afterwards, as detailMessageLable does.
    auto label = parent->add<Label>(frame, std::move(name));
    label->font = FontHelper::fontWithName(kAppFontName, size);
    label->textColor = color;
    label->textAlignment = alignment;
    // The time at the right of a row follows the right edge.
    if (alignment == TextAlignment::Right) label->autoresizingMask = FlexibleLeftMargin;
    return label;
}

ViewPtr HFRecordBaseCell::addLine(const ViewPtr& parent, const Rect& frame) {
    auto line = parent->add<View>(frame);
    line->setBackgroundColor(HFColorsHelper::colorForType(6));
    // Keeps the distances to both sides and to the bottom: when a parent grows from 320 to 375
    // wide, a line of 275 at x 45 becomes 330.
    line->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    return line;
}

// --- HFUnlockRowCell

void HFUnlockRowCell::addLabels(const ViewPtr& parent, const Rect& user, const Rect& action, const Rect& time,
                                double userSize, const Color& userColor, const Color& color) {
    userLabel = addLabel(parent, user, "userLabel", userSize, userColor);
    actionLabel = addLabel(parent, action, "actionLabel", 14, color);
    timeLabel = addLabel(parent, time, "timeLabel", 14, color, TextAlignment::Right);
}

void HFUnlockRowCell::awakeFromNib() {
    // Needs addLabels to have run, as userLabel is used unchecked. An override has to call this
    // one to keep the setting.
    userLabel->lineBreakMode = LineBreakMode::TruncateMiddle;
}

void HFUnlockRowCell::prepareForReuse() {
    HFRecordBaseCell::prepareForReuse();
    // Just the texts are blanked here, so a screen that changes a colour or font for one row must
    // set it for the others too.
    for (const auto& label : {userLabel, actionLabel, timeLabel}) label->setText("");
}

// --- HFUnlockRecordCell: dot, user, way, time on one 55-point row.

void HFUnlockRecordCell::loadNibContents() {
    // The design size comes before the children, since the masks measure their margins from the
    // parent's size.
    setFrame({0, 0, 320, kRowHeight});
    contentBgView = contentView()->add<View>({0, 0, 320, kRowHeight}, "contentBgView");
    contentBgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    addDot(contentBgView, {22, 23, 8, 8}, "HF_record_List_dot");
    // Columns run from 45 to 155, 160 to 260 and 260 to 310. In a 375-point row the time moves to
    // start at 315.
    addLabels(contentBgView, {45, 0, 110, kRowHeight}, {160, 0, 100, kRowHeight}, {260, 0, 50, kRowHeight},
              15, Color::black(), Color::darkGray());
    bottomSeparateLine = addLine(contentBgView, {45, kRowHeight - 1, 275, 1});
}

void HFUnlockRecordCell::awakeFromNib() {
    HFUnlockRowCell::awakeFromNib();
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    // Replaces the default of 1 and takes effect at the next layoutSubviews.
    bottomSeparateLineViewHeightConstraints = 0.5;
}

// --- HFMessageRecordCell: dot and type on the first line, the message under it, time at the right.

void HFMessageRecordCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    contentBgView = contentView()->add<View>({0, 0, 320, kRowHeight}, "contentBgView");
    contentBgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    addDot(contentBgView, {22, 19, 8, 8}, "HF_record_List_dot");
    briefTitleLabel = addLabel(contentBgView, {45, 8, 200, 25}, "briefTitleLabel", 15, Color::black());
    detailMessageLable =
        addLabel(contentBgView, {45, 35, 265, 40}, "detailMessageLable", 13, Color::darkGray());
    detailMessageLable->numberOfLines = 2;
    // Stretches with the row and keeps the 10 points free at the right, which is 320 − 45 − 265.
    detailMessageLable->autoresizingMask = FlexibleWidth;
    timeLabel =
        addLabel(contentBgView, {250, 8, 60, 25}, "timeLabel", 14, Color::darkGray(), TextAlignment::Right);
    bottomSeparateLineView = addLine(contentBgView, {45, kRowHeight - 1, 275, 1});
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
    addDot(contentView(), {22, 18, 8, 8}, "HF_home_message_dot");
    messageTypeLabel = addLabel(contentView(), {45, 0, 130, 44}, "messageTypeLabel", 15, Color::black());
    timeLabel =
        addLabel(contentView(), {175, 0, 130, 44}, "timeLabel", 14, Color::darkGray(), TextAlignment::Right);
    bottomSeparateLineView = addLine(contentView(), {45, 43, 275, 1});
}

void HFHomeMessageRecordCell::prepareForReuse() {
    HFRecordBaseCell::prepareForReuse();
    for (const auto& label : {messageTypeLabel, timeLabel}) label->setText("");
}

// --- HFHomeTableViewHeaderView

std::shared_ptr<HFHomeTableViewHeaderView> HFHomeTableViewHeaderView::initWithReuseIdentifier(
    const std::string& reuseIdentifier) {
    // Made with an empty frame: the title and the button get their places when setFrame brings a
    // real size.
    auto header = make<HFHomeTableViewHeaderView>({});
    header->reuseIdentifier_ = reuseIdentifier;
    return header;
}

void HFHomeTableViewHeaderView::didCreate() {
    View::didCreate();
    contentView_ = add<View>(bounds());
    contentView_->autoresizingMask = FlexibleWidth | FlexibleHeight;
    titleLabel_ = contentView_->add<Label>({});
    titleLabel_->textAlignment = TextAlignment::Left;
    titleLabel_->textColor = Color::black();
    rightActionButton_ = contentView_->add<Button>({});
    rightActionButton_->setTitle(std::string("更多"), StateNormal);
}

void HFHomeTableViewHeaderView::setFrame(const Rect& frame) {
    // Has to be read before View::setFrame replaces it, or the comparison below would find no
    // change.
    const Rect old = this->frame();
    View::setFrame(frame);
    if (!titleLabel_) return;  // still being made
    // A pure move needs no new layout, because the children are placed relative to this view.
    if (frame == Rect() || (frame.width() == old.width() && frame.height() == old.height())) return;
    const double height = frame.height();
    titleLabel_->setFrame({20, 0, 100, height});
    rightActionButton_->setFrame({frame.width() - 70, 0, 50, height});
}
