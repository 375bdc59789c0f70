/*
 * Builds on the period row and then sets its time label to one line in the app font at 14 points.
 */
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void HFBleOneTimePWTableViewCell::loadNibContents() {
    HFBleLongTimePWTableViewCell::loadNibContents();
    leftTimeLabel->numberOfLines = 1;
    leftTimeLabel->font = FontHelper::fontWithName(kAppFontName, 14);
}
