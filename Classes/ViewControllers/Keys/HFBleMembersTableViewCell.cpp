/*
 * Builds the member row's views in code on a base width of 320 points, from which the autoresizing
 * masks place the right-hand views once the row gets its real width.
 */
#include "Classes/ViewControllers/Keys/HFBleMembersTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void HFBleMembersTableViewCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    auto& content = contentView();
    redPointImageView = content->add<ImageView>({10, 24, 7, 7});
    userNameLabel = content->add<Label>({25, 0, 110, kRowHeight});
    userNameLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    centerPhoneNumLabel = content->add<Label>({140, 0, 110, kRowHeight});
    centerPhoneNumLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    rightLabel = content->add<Label>({200, 0, 80, kRowHeight});
    rightLabel->textAlignment = TextAlignment::Right;
    // Keeps the label's right edge 40 points (320 - 280) from the row's right edge when the row
    // widens.
    rightLabel->autoresizingMask = FlexibleLeftMargin;
    rightArrowImageView = content->add<ImageView>({290, 20, 15, 15});
    rightArrowImageView->autoresizingMask = FlexibleLeftMargin;
}
