#pragma once
// A coloured information panel for one lock: icon, title, second line and the battery level as a
// picture and a percentage (battery::lockPanelLook).

#include "Classes/Views/PanelCell.h"

class LocationTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<LocationTableViewCell> create(const std::string& reuseIdentifier = "loctionCell") {
        return fromNib<LocationTableViewCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr bgView;
    platform::ui::ImageViewPtr headImg, rightImg;
    platform::ui::LabelPtr topLabel, bottomLabel, electricLabel;

    // Panel colour by type: 1 cyan, 2 green, any other amber.
    std::int64_t bgViewColorType() const { return colorType_; }
    void setBgViewColorType(std::int64_t type);
    void setBgViewColor(platform::ui::Color color);
    // Kept; the cell does not consult it.
    bool isHidenRigth = false;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;

  private:
    std::int64_t colorType_ = 0;
};
