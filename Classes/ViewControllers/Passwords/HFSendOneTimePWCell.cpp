/*
 * Builds the views of one history row at a base size of 320 by 55 points and leaves it to the
 * autoresizing masks to fit them to the real cell width; the texts stay empty until the history
 * screen fills them.
 */
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {

LabelPtr rowLabel(const ViewPtr& parent, const Rect& frame, double size, const std::string& name,
                  TextAlignment alignment = TextAlignment::Left) {
    auto label = parent->add<Label>(frame, name);
    label->font = FontHelper::fontWithName(kAppFontName, size);
    label->textColor = Color::black();
    label->textAlignment = alignment;
    return label;
}

}  // namespace

// Number over name at the left, the time at the right, on a 55-point row.
void HFSendOneTimePWCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    bgView = contentView()->add<View>({0, 0, 320, kRowHeight}, "bgView");
    bgView->setBackgroundColor(Color::white());
    bgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    mobileLabel = rowLabel(bgView, {20, 6, 160, 24}, 15, "mobileLabel");
    userNameLabel = rowLabel(bgView, {20, 29, 160, 20}, 13, "userNameLabel");
    // The label ends at 180 + 120 = 300, which leaves 20 points at the right.
    timeLable = rowLabel(bgView, {180, 0, 120, kRowHeight}, 14, "timeLable", TextAlignment::Right);
    // Only the left margin stretches, so that gap holds: on a 375-point row, x becomes 235.
    timeLable->autoresizingMask = FlexibleLeftMargin;
    // Starts at 54.5 so that its half point ends on the bottom edge, and the flexible top margin
    // keeps it there.
    seperateLineView = bgView->add<View>({20, kRowHeight - 0.5, 280, 0.5}, "seperateLineView");
    seperateLineView->setBackgroundColor(HFColorsHelper::colorForType(6));
    seperateLineView->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
}
