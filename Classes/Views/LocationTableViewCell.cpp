/*
 * Lays out and fills one panel row in three stages. loadNibContents() creates the subviews,
 * awakeFromNib() sets fonts on them and therefore needs them to exist, and showModel() writes the
 * content whenever PanelCell::setModelDic() receives a new dictionary. The panel's colour is not
 * part of that content: it comes from the two background setters, and the later call wins.
 */
#include "Classes/Views/LocationTableViewCell.h"

#include "Classes/Core/Presentation/BatteryText.h"
#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void LocationTableViewCell::loadNibContents() {
    // Must run first: it creates the panel, and panel() has nothing to add parts to before that.
    PanelCell::loadNibContents();
    bgView = panel();
    headImg = bgView->add<ImageView>({10, 15, 40, 40});
    topLabel = bgView->add<Label>({60, 8, 170, 25});
    bottomLabel = bgView->add<Label>({60, 38, 170, 25});
    rightImg = bgView->add<ImageView>({240, 15, 40, 20});
    electricLabel = bgView->add<Label>({235, 38, 55, 20});
    electricLabel->textAlignment = TextAlignment::Center;
    for (auto& l : {topLabel, bottomLabel, electricLabel}) l->textColor = Color::white();
}

void LocationTableViewCell::awakeFromNib() {
    topLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    bottomLabel->font = FontHelper::fontWithName(kAppFontName, 13);
    electricLabel->font = FontHelper::fontWithName(kAppFontName, 13);
    setAddPaperEffect(false);
}

void LocationTableViewCell::showModel(const nlohmann::json& dictionary) {
    setContentImageNamed(headImg, cellText(dictionary, "imgName"));
    topLabel->setText(cellText(dictionary, "topLabelName").value_or(""));
    bottomLabel->setText(cellText(dictionary, "bottomLabelName").value_or(""));
    // Reset on each fill, since an earlier dictionary may have left the line in the faded
    // placeholder colour.
    bottomLabel->textColor = Color::white();
    // Catches both an absent key and an empty text, because value_or("") has made them alike.
    if (bottomLabel->text().empty()) {
        bottomLabel->setText(cellText(dictionary, "bottomPlaceholderLabelName").value_or(""));
        bottomLabel->textColor = Color::white(1, 0.6);  // the system's light text colour
    }
    // A numeric level works as well as a text one: cellText() turns 80 into "80" before the look
    // is chosen.
    if (auto level = cellText(dictionary, "rightLabelName")) {
        const auto look = battery::lockPanelLook(*level);
        rightImg->image = Image::named(look.image);
        electricLabel->setText(look.text);
    }
}

// The divisors are written 255.0 to force floating-point division: 125 / 255.0 gives about 0.49,
// whereas integer division would give 0.
void LocationTableViewCell::setBgViewColorType(std::int64_t type) {
    colorType_ = type;
    Color color = type == 1   ? Color::rgb(125 / 255.0, 209 / 255.0, 224 / 255.0)
                  : type == 2 ? Color::rgb(75 / 255.0, 193 / 255.0, 23 / 255.0)
                              : Color::rgb(228 / 255.0, 181 / 255.0, 33 / 255.0);
    bgView->setBackgroundColor(color);
}

// Leaves colorType_ alone, so bgViewColorType() keeps reporting the last type set, not this
// colour.
void LocationTableViewCell::setBgViewColor(Color color) {
    bgView->setBackgroundColor(color);
}
