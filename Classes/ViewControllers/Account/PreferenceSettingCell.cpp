/*
 * Lays out a preference row in code and passes the user's switch changes to a callback that the
 * row's owner sets. The cell stores no preference itself.
 */
#include "Classes/ViewControllers/Account/PreferenceSettingCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

void PreferenceSettingCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    bgImg = contentView()->add<ImageView>({0, 0, 320, kRowHeight});
    bgImg->autoresizingMask = FlexibleWidth;
    bgImg->userInteractionEnabled = true;
    bgImg->setBackgroundColor(Color::white());
    headImg = bgImg->add<ImageView>({15, 25, 30, 30});
    contentLabel = bgImg->add<Label>({55, 25, 180, 30});
    contentLabel->font = Font::system(15);
    rigthImg = bgImg->add<ImageView>({235, 32, 16, 16});
    rigthImg->setHidden(true);
    // The switch is centred in the row, (80 - 31) / 2 = 24.5, and ends at 305, 15 short of the
    // right edge.
    settingSwitch = bgImg->add<Switch>({254, 24.5, 51, 31}, "settingSwitch");
    settingSwitch->addTarget(selfAs<PreferenceSettingCell>(), &PreferenceSettingCell::switchValueChanged,
                             ValueChanged);
    topSeparatorLine = bgImg->add<View>({0, 0, 320, 0.5});
    bottomSeparatorLine = bgImg->add<View>({0, kRowHeight - 0.5, 320, 0.5});
    for (const auto& line : {topSeparatorLine, bottomSeparatorLine}) {
        line->setBackgroundColor(HFColorsHelper::colorForType(4));
        line->autoresizingMask = FlexibleWidth;
    }
}

void PreferenceSettingCell::awakeFromNib() {
    FontHelper::resetSubViewsNewFontName(kAppFontName, bgImg);
}

void PreferenceSettingCell::switchValueChanged(Control&) {
    // The callback may be unset, and calling an empty std::function would throw.
    if (switchHandle) switchHandle(settingSwitch->isOn());
}

void PreferenceSettingCell::layoutSubviews() {
    BaseTableViewCell::layoutSubviews();
    // Repeated after each layout pass, once the base class has done its own layout, so the paper
    // view ends up inside bgImg.
    movePaperViewInto(bgImg);
}
