#include "Classes/ViewControllers/Account/PreferenceSettingCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

void PreferenceSettingCell::loadNibContents() {
    setFrame({0, 0, 320, kRowHeight});
    bgImg = ImageView::create({0, 0, 320, kRowHeight});
    bgImg->autoresizingMask = FlexibleWidth;
    bgImg->userInteractionEnabled = true;
    bgImg->setBackgroundColor(Color::white());
    headImg = ImageView::create({15, 25, 30, 30});
    contentLabel = Label::create({55, 25, 180, 30});
    contentLabel->font = Font::system(15);
    rigthImg = ImageView::create({235, 32, 16, 16});
    rigthImg->setHidden(true);
    settingSwitch = Switch::create({254, 24.5, 51, 31});
    settingSwitch->name = "settingSwitch";
    settingSwitch->addTarget(selfAs<PreferenceSettingCell>(), &PreferenceSettingCell::switchValueChanged,
                             ValueChanged);
    topSeparatorLine = View::create({0, 0, 320, 0.5});
    bottomSeparatorLine = View::create({0, kRowHeight - 0.5, 320, 0.5});
    for (const auto& line : {topSeparatorLine, bottomSeparatorLine}) {
        line->setBackgroundColor(HFColorsHelper::colorForType(4));
        line->autoresizingMask = FlexibleWidth;
    }
    for (const ViewPtr& part : {ViewPtr(headImg), ViewPtr(contentLabel), ViewPtr(rigthImg),
                                ViewPtr(settingSwitch), topSeparatorLine, bottomSeparatorLine})
        bgImg->addSubview(part);
    contentView()->addSubview(bgImg);
}

void PreferenceSettingCell::awakeFromNib() {
    FontHelper::resetSubViewsNewFontName(kAppFontName, bgImg);
}

void PreferenceSettingCell::switchValueChanged(Control&) {
    if (switchHandle) switchHandle(settingSwitch->isOn());
}

void PreferenceSettingCell::layoutSubviews() {
    BaseTableViewCell::layoutSubviews();
    movePaperViewInto(bgImg);
}
