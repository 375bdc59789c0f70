#pragma once
// A preference row: icon, title and a switch whose changes go to `switchHandle`.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Views/BaseTableViewCell.h"

class PreferenceSettingCell : public BaseTableViewCell {
  public:
    static constexpr double kRowHeight = 80;

    static std::shared_ptr<PreferenceSettingCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<PreferenceSettingCell>(reuseIdentifier);
    }

    platform::ui::ImageViewPtr bgImg, headImg, rigthImg;
    platform::ui::LabelPtr contentLabel;
    platform::ui::SwitchPtr settingSwitch;
    platform::ui::ViewPtr topSeparatorLine, bottomSeparatorLine;
    // Gets the switch's new state.
    std::function<void(bool)> switchHandle;

    void switchValueChanged(platform::ui::Control& sender);
    void layoutSubviews() override;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
};
