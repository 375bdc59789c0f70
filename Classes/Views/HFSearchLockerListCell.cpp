/*
 * Builds the row's point, title, action label and arrow by hand, the last two measured from the
 * screen's right edge.
 */
#include "Classes/Views/HFSearchLockerListCell.h"

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void HFSearchLockerListCell::loadNibContents() {
    const double width = Screen::width();
    const auto& content = contentView();
    content->setFrame({0, 0, width, kRowHeight});
    red_point_imageView = content->add<ImageView>({15, 17, 6, 6}, "red_point_imageView");
    red_point_imageView->image = Image::named("HF_red_point");
    red_point_imageView->setHidden(true);
    lockTitleLabel = content->add<Label>({30, 0, width - 150, kRowHeight}, "lockTitleLabel");
    // On a 320-point screen the title spans 30 to 200 and this label 205 to 285, clear of the
    // arrow at 290.
    actionLabel = content->add<Label>({width - 115, 0, 80, kRowHeight}, "actionLabel");
    actionLabel->textAlignment = TextAlignment::Right;
    for (const auto& label : {lockTitleLabel, actionLabel})
        label->font = FontHelper::fontWithName(kAppFontName, 15);
    right_arrrow_imageView = content->add<ImageView>({width - 30, 12, 15, 16}, "right_arrrow_imageView");
    right_arrrow_imageView->image = Image::named("HF_right_arrow");
}
