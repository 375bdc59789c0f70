#pragma once
// A region picker over the shipped region database: an OK button across the top, the headings
// "省／直辖市", "市", "区／县" and the region wheel under them. It is preselected from a region code
// (a blank one, or one too short to name a city, stands for the row whose id is "2") and reports the
// chosen code and text when OK is pressed; its owner removes it. The gateway pop-up uses it as the
// input view of its region field.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Views/RegionWheel.h"
#include "Platform/UIKit/UIKit.h"

class HFLocationPickerView : public platform::ui::View {
  public:
    // (region code, none while nothing was ever chosen; region text).
    using FinishSelectedHandle =
        std::function<void(std::optional<std::string> code, const std::string& text)>;
    static constexpr double kButtonHeight = 40, kHeadingHeight = 21, kWheelTop = 51, kWheelHeight = 216;

    static std::shared_ptr<HFLocationPickerView> create(const platform::ui::Rect& frame) {
        return make<HFLocationPickerView>(frame);
    }

    void setDefaultCode(const std::optional<std::string>& code);
    // A nil block is ignored: the previous one stays.
    void setFinishSelectedHandle(FinishSelectedHandle handle);

    const std::optional<std::string>& regionCode() const { return regionCode_; }
    const std::string& regionAddress() const { return regionAddress_; }
    const std::shared_ptr<RegionWheel>& wheel() const { return wheel_; }
    const platform::ui::PickerViewPtr& addressPickerView() const { return addressPickerView_; }
    const platform::ui::ButtonPtr& sureButton() const { return sureButton_; }

  protected:
    void didCreate() override;

  private:
    void setRegionAddress(const RegionChoice& choice);
    void buttonClicked();

    std::shared_ptr<RegionWheel> wheel_;
    platform::ui::PickerViewPtr addressPickerView_;
    platform::ui::ButtonPtr sureButton_;
    std::optional<std::string> regionCode_;
    std::string regionAddress_;
    FinishSelectedHandle finish_;
};
using HFLocationPickerViewPtr = std::shared_ptr<HFLocationPickerView>;
