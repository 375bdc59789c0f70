#include "Classes/ViewControllers/Home/HFHomeInfoHeaderView.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/StatisticsHelper.h"

using namespace platform::ui;

namespace {

const char* powerImageFor(std::int64_t power) {
    if (power < 1) return "HF_lock_home_power_0";
    if (power <= 20) return "HF_lock_home_power_20";
    if (power <= 40) return "HF_lock_home_power_40";
    if (power <= 60) return "HF_lock_home_power_60";
    if (power <= 80) return "HF_lock_home_power_80";
    return "HF_lock_home_power_100";
}

}  // namespace

void HFHomeInfoHeaderView::loadPower(std::int64_t power) {
    powerImageView->image = Image::named(powerImageFor(power));
    powerLabel->setText(powerText(power));
}

std::shared_ptr<Control> HFHomeInfoHeaderView::addTapArea(const Rect& frame, std::string name,
                                                          std::string eventId) {
    auto area = add<Control>(frame, std::move(name));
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
