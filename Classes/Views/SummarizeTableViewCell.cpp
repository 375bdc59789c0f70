/*
 * Lays out a white panel with an icon, two lines of text, an arrow and a bottom line. The parts
 * are made in loadNibContents, before awakeFromNib sets their fonts and showModel fills them from
 * the dictionary.
 */
#include "Classes/Views/SummarizeTableViewCell.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

void SummarizeTableViewCell::loadNibContents() {
    PanelCell::loadNibContents();
    bgView = panel();
    bgView->setBackgroundColor(Color::white());
    headImg = bgView->add<ImageView>({10, 20, 30, 30});
    // The two text lines meet at y 35, which is also the middle of the icon (20 to 50).
    topLabel = bgView->add<Label>({50, 10, 220, 25});
    bottomLabel = bgView->add<Label>({50, 35, 220, 25});
    rightImg = bgView->add<ImageView>({275, 27, 15, 15});
    rightImg->image = Image::named("default_enter");
    bottomImg = bgView->add<ImageView>({0, 69, 300, 1});
}

void SummarizeTableViewCell::awakeFromNib() {
    topLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    bottomLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    setAddPaperEffect(false);
}

void SummarizeTableViewCell::showModel(const nlohmann::json& dictionary) {
    setContentImageNamed(headImg, cellText(dictionary, "userHeadImg"));
    setContentImageInsets(*headImg, {15, 18, 15, 12});
    // Missing texts empty the labels, so nothing remains from a dictionary shown earlier.
    topLabel->setText(cellText(dictionary, "userTaplabel").value_or(""));
    bottomLabel->setText(cellText(dictionary, "userBottomLabel").value_or(""));
}

void SummarizeTableViewCell::setIsHidenRight(bool hide) {
    isHidenRight_ = hide;
    rightImg->setHidden(hide);
}

void SummarizeTableViewCell::setIsHidenBottom(bool hide) {
    isHidenBottom_ = hide;
    bottomImg->setHidden(hide);
}
