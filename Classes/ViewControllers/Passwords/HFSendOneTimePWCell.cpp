#include "Classes/ViewControllers/Passwords/HFSendOneTimePWCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

namespace {

LabelPtr rowLabel(const ViewPtr& parent, const Rect& frame, double size, const std::string& name,
                  TextAlignment alignment = TextAlignment::Left) {
    auto label = Label::create(frame);
    label->name = name;
    label->font = FontHelper::fontWithName(kAppFontName, size);
    label->textColor = Color::black();
    label->textAlignment = alignment;
    parent->addSubview(label);
    return label;
}

}  // namespace

// Number over name at the left, the time at the right, on a 55-point row.
void HFSendOneTimePWCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    bgView = View::create({0, 0, 320, kRowHeight});
    bgView->name = "bgView";
    bgView->setBackgroundColor(Color::white());
    bgView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    contentView()->addSubview(bgView);
    mobileLabel = rowLabel(bgView, {20, 6, 160, 24}, 15, "mobileLabel");
    userNameLabel = rowLabel(bgView, {20, 29, 160, 20}, 13, "userNameLabel");
    timeLable = rowLabel(bgView, {180, 0, 120, kRowHeight}, 14, "timeLable", TextAlignment::Right);
    timeLable->autoresizingMask = FlexibleLeftMargin;
    seperateLineView = View::create({20, kRowHeight - 0.5, 280, 0.5});
    seperateLineView->name = "seperateLineView";
    seperateLineView->setBackgroundColor(HFColorsHelper::colorForType(6));
    seperateLineView->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    bgView->addSubview(seperateLineView);
}
