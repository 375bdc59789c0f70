/*
 * Builds a section header from fixed frames and fills it through setters. didCreate places the
 * subviews without text, icon or line colours; setHeadLabelText and setHeadImgText add those later
 * and skip work when the value is unchanged.
 */
#include "Classes/ViewControllers/Keys/HFMemberTableViewHeadView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

std::shared_ptr<HFMemberTableViewHeadView> HFMemberTableViewHeadView::create() {
    return make<HFMemberTableViewHeadView>({0, 0, Screen::width(), kHeight});
}

void HFMemberTableViewHeadView::didCreate() {
    View::didCreate();
    const double width = frame().width();
    contentView = add<View>(bounds());
    contentView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    otherHeadBackView = contentView->add<View>(bounds());
    otherHeadBackView->autoresizingMask = FlexibleWidth | FlexibleHeight;
    otherHaedTopImg = otherHeadBackView->add<ImageView>({0, 0, width, 0.5});
    // Has no height, so it takes no space until its frame is changed.
    otherHeadTopImg = otherHeadBackView->add<ImageView>({0, 0.5, width, 0});
    otherHeadImg = otherHeadBackView->add<ImageView>({15, 15, 25, 25});
    headImgLine = otherHeadBackView->add<ImageView>({50, 15, 0.5, 25});
    otherHeadLabel = otherHeadBackView->add<Label>({60, 12, width - 75, 30});
    bottomImg = otherHeadBackView->add<ImageView>({0, kHeight - 0.5, width, 0.5});
    bottomImg->autoresizingMask = FlexibleWidth;
}

void HFMemberTableViewHeadView::setHeadLabelText(const std::string& text) {
    // The stored text starts empty, so setting an empty text on a new header returns before the
    // font and colour are set.
    if (text == headLabelText_) return;
    headLabelText_ = text;
    otherHeadLabel->setText(text);
    otherHeadLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    otherHeadLabel->textColor = HFColorsHelper::colorForType(2);
}

void HFMemberTableViewHeadView::setHeadImgText(const std::string& name) {
    if (name == headImgText_) return;
    headImgText_ = name;
    // The bottom line and the line after the icon get their colours here, so they stay uncoloured
    // until an icon name is set.
    bottomImg->setBackgroundColor(HFColorsHelper::colorForType(3));
    otherHeadImg->image = Image::named(name);
    otherHeadImg->contentMode = ContentMode::Center;
    headImgLine->setBackgroundColor(HFColorsHelper::colorForType(4));
}

void HFMemberTableViewHeadView::setBottomImgWidth(bool on) {
    bottomImgWidth_ = on;
    if (!on) return;
    bottomImgLayer = 52;
    const Rect f = bottomImg->frame();
    // Moves the left edge and shortens the line by as much, keeping its right end: at width 375 it
    // runs from 52 for 323 points.
    bottomImg->setFrame({bottomImgLayer, f.y(), frame().width() - bottomImgLayer, f.height()});
}

void HFMemberTableViewHeadView::setBackgroundColor(std::optional<Color> color) {
    // The header view's own background stays as it is.
    if (contentView) contentView->setBackgroundColor(color);
}
