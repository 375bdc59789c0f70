#include "Classes/ViewControllers/Home/HFHomeUnlockRecordCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {
constexpr double kRowHeight = 40;

LabelPtr rowLabel(const Rect& frame, TextAlignment alignment = TextAlignment::Left) {
    auto label = Label::create(frame);
    label->font = FontHelper::fontWithName(kAppFontName, 14);
    label->textAlignment = alignment;
    return label;
}
}  // namespace

void HFHomeUnlockRecordCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    dotView = ImageView::create({22, 16, 8, 8}, Image::named("HF_home_message_dot"));
    dotView->contentMode = ContentMode::ScaleAspectFit;
    userLabel = rowLabel({45, 0, 100, kRowHeight});
    actionLabel = rowLabel({150, 0, 90, kRowHeight});
    timeLabel = rowLabel({240, 0, 70, kRowHeight}, TextAlignment::Right);
    timeLabel->autoresizingMask = FlexibleLeftMargin;
    bottomSeparateLineView = View::create({45, kRowHeight - 1, 275, 1});
    bottomSeparateLineView->setBackgroundColor(HFColorsHelper::colorForType(6));
    bottomSeparateLineView->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    for (ViewPtr v : {ViewPtr(dotView), ViewPtr(userLabel), ViewPtr(actionLabel), ViewPtr(timeLabel),
                      bottomSeparateLineView})
        contentView()->addSubview(v);
}

void HFHomeUnlockRecordCell::awakeFromNib() {
    userLabel->lineBreakMode = LineBreakMode::TruncateMiddle;
}

void HFHomeUnlockRecordCell::prepareForReuse() {
    HFRecordBaseCell::prepareForReuse();
    for (const auto& label : {userLabel, actionLabel, timeLabel}) label->setText("");
}
