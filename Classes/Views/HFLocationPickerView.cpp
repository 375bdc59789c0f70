/*
 * Puts an OK button, three headings and a region wheel into one view and remembers the region last
 * reported. The wheel's changes and the preselection both end in setRegionAddress, and a tap on OK
 * passes the remembered code and text to the finish handler.
 */
#include "Classes/Views/HFLocationPickerView.h"

using namespace platform::ui;

namespace {
constexpr const char* kDefaultRowId = "2";
}  // namespace

void HFLocationPickerView::didCreate() {
    const double width = bounds().width();
    auto weak = weakAs<HFLocationPickerView>();
    sureButton_ = add<Button>({0, 0, width, kButtonHeight}, "sureButton");
    sureButton_->setTitle("确定");
    sureButton_->setTitleColor(Color::black());
    sureButton_->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->buttonClicked();
        },
        TouchUpInside);
    const char* headings[] = {"省／直辖市", "市", "区／县"};
    for (int i = 0; i < 3; ++i) {
        auto heading = add<Label>({width / 3 * i, kButtonHeight, width / 3, kHeadingHeight});
        heading->setText(headings[i]);
        heading->textAlignment = TextAlignment::Center;
    }
    addressPickerView_ = add<PickerView>({0, kWheelTop, width, kWheelHeight}, "addressPickerView");
    wheel_ = RegionWheel::create(addressPickerView_);
    // The view owns the wheel and the wheel keeps this callback, so a strong pointer here would
    // keep both alive forever.
    wheel_->didChange = [weak](const RegionChoice& choice) {
        if (auto self = weak.lock()) self->setRegionAddress(choice);
    };
}

void HFLocationPickerView::setDefaultCode(const std::optional<std::string>& code) {
    auto preselected = code;
    if (!RegionWheel::isUsableCode(code)) {
        auto row = wheel_->addressDB().getAddressForId(kDefaultRowId);
        // If the default row is not in the database either, the wheel is loaded without a code.
        preselected = row ? row->code : std::nullopt;
    }
    wheel_->getALlDBData(preselected);
    // Read back at once, so OK reports the preselected region even if the wheel is never turned.
    setRegionAddress(wheel_->currentRegion());
}

void HFLocationPickerView::setFinishSelectedHandle(FinishSelectedHandle handle) {
    if (handle) finish_ = std::move(handle);
}

void HFLocationPickerView::setRegionAddress(const RegionChoice& choice) {
    regionAddress_ = choice.text;
    // A choice without a code replaces the text but leaves the earlier code in place.
    if (choice.code) regionCode_ = choice.code;
}

void HFLocationPickerView::buttonClicked() {
    if (finish_) finish_(regionCode_, regionAddress_);
}
