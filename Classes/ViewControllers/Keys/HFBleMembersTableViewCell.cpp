#include "Classes/ViewControllers/Keys/HFBleMembersTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void HFBleMembersTableViewCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    redPointImageView = ImageView::create({10, 24, 7, 7});
    userNameLabel = Label::create({25, 0, 110, kRowHeight});
    userNameLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    centerPhoneNumLabel = Label::create({140, 0, 110, kRowHeight});
    centerPhoneNumLabel->font = FontHelper::fontWithName(kAppFontName, 14);
    rightLabel = Label::create({200, 0, 80, kRowHeight});
    rightLabel->textAlignment = TextAlignment::Right;
    rightLabel->autoresizingMask = FlexibleLeftMargin;
    rightArrowImageView = ImageView::create({290, 20, 15, 15});
    rightArrowImageView->autoresizingMask = FlexibleLeftMargin;
    for (const ViewPtr& v : {ViewPtr(redPointImageView), ViewPtr(userNameLabel), ViewPtr(centerPhoneNumLabel),
                             ViewPtr(rightLabel), ViewPtr(rightArrowImageView)})
        contentView()->addSubview(v);
}
