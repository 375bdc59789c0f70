/*
 * Holds what the status headers share: showing the battery and building their parts. The subclass
 * picks the battery's picture and text through powerLook, and loadPower puts them into image and
 * label views that must exist by then, as it does not test them.
 */
#include "Classes/ViewControllers/Home/HFHomeInfoHeaderView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/StatisticsHelper.h"

using namespace platform::ui;

void HFHomeInfoHeaderView::loadPower(std::int64_t power) {
    const auto look = powerLook(power);
    powerImageView->image = Image::named(look.image);
    powerLabel->setText(look.text);
}

std::shared_ptr<Control> HFHomeInfoHeaderView::addTapArea(const Rect& frame, std::string name,
                                                          std::string eventId) {
    auto area = add<Control>(frame, std::move(name));
    // The block owns its copy of the event id and needs no reference back to the header.
    area->addTarget(
        [eventId = std::move(eventId)](Control&) { StatisticsHelper::clickLogEventWithEventID(eventId); },
        TouchUpInside);
    return area;
}

LabelPtr HFHomeInfoHeaderView::addText(const ViewPtr& parent, const Rect& frame, std::string name) {
    auto label = parent->add<Label>(frame, std::move(name));
    label->font = FontHelper::fontWithName(kAppFontName, 14);
    return label;
}

ImageViewPtr HFHomeInfoHeaderView::addPicture(const ViewPtr& parent, const Rect& frame, std::string name) {
    auto image = parent->add<ImageView>(frame, std::move(name));
    image->contentMode = ContentMode::ScaleAspectFit;
    return image;
}
