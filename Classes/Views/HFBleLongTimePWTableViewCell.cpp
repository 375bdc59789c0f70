/*
 * Builds the password row in code on a 320-point layout and, at every layout pass, places the
 * validity label against the arrow.
 */
#include "Classes/Views/HFBleLongTimePWTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

namespace {

LabelPtr rowLabel(const ViewPtr& parent, const Rect& frame, const std::string& name, double size,
                  TextAlignment alignment) {
    auto label = parent->add<Label>(frame, name);
    label->font = FontHelper::fontWithName(kAppFontName, size);
    label->textColor = Color::black();
    label->textAlignment = alignment;
    return label;
}

}  // namespace

// Name, number and validity on one 55-point row, the arrow at the right edge.
void HFBleLongTimePWTableViewCell::loadNibContents() {
    // The row gets its layout width before the parts are added, since their flexible left margins
    // are relative to that width.
    setFrame({0, 0, 320, kRowHeight});
    const auto& content = contentView();
    userNameLabel = rowLabel(content, {20, 0, 80, kRowHeight}, "userNameLabel", 15, TextAlignment::Left);
    centerPhoneNumLabel =
        rowLabel(content, {100, 0, 95, kRowHeight}, "centerPhoneNumLabel", 14, TextAlignment::Left);
    leftTimeLabel =
        rowLabel(content, {195, 5, 95, kRowHeight - 10}, "leftTimeLabel", 12, TextAlignment::Right);
    leftTimeLabel->numberOfLines = 2;
    leftTimeLabel->autoresizingMask = FlexibleLeftMargin;
    leftArrowImageView = content->add<ImageView>({298, 20, 8, 15}, "leftArrowImageView");
    leftArrowImageView->contentMode = ContentMode::ScaleAspectFit;
    leftArrowImageView->autoresizingMask = FlexibleLeftMargin;
}

void HFBleLongTimePWTableViewCell::layoutSubviews() {
    BaseTableViewCell::layoutSubviews();
    auto frame = leftTimeLabel->frame();
    // The label's right edge stays leftConstraint short of the arrow: 298 - 8 - 95 = 195, the x it
    // was built with. With the arrow at 353 in a wider row it becomes 250. The base layout runs
    // first, so the arrow's frame is read after it.
    frame.origin.x = leftArrowImageView->frame().minX() - leftConstraint - frame.width();
    leftTimeLabel->setFrame(frame);
}
