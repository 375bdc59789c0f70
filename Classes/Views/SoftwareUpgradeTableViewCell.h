#pragma once
// The settings row of the older personal centre and the side drawer, built in code: a background
// view that carries the ripple, a square icon at its left, a thin line, the title and the arrow.
// Without a dictionary it is the software-upgrade row it was first made for.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Views/BaseTableViewCell.h"

class SoftwareUpgradeTableViewCell : public BaseTableViewCell {
  public:
    static std::shared_ptr<SoftwareUpgradeTableViewCell> create(const std::string& reuseIdentifier = {},
                                                                Style style = Style::Default) {
        return CustomPaperCell::create<SoftwareUpgradeTableViewCell>(style, reuseIdentifier);
    }

    static constexpr const char* kDefaultImage = "setting_soft_upgrade";
    static constexpr const char* kDefaultText = "软件升级";

    // "imgName": the icon's image name; "text": the title. Null: the software-upgrade row.
    const nlohmann::json& dataModel() const { return dataModel_; }
    void setDataModel(nlohmann::json dictionary);
    bool isHide() const { return isHide_; }
    // Hides (true) or shows the arrow at once.
    void setIsHide(bool hide);
    bool haveColor() const { return haveColor_; }
    // Tints the ripple's background at the next layout.
    void setHaveColor(bool on);

    platform::ui::ImageViewPtr bgView, iconView, lineView, arrowView;
    const platform::ui::LabelPtr& nameLabel() const { return nameLabel_; }

    void layoutSubviews() override;

  protected:
    void initWithStyle() override;
    void awakeFromNib() override;

  private:
    void createViews();
    nlohmann::json dataModel_;
    platform::ui::LabelPtr nameLabel_;
    bool isHide_ = false, haveColor_ = false;
};
using SoftwareUpgradeTableViewCellPtr = std::shared_ptr<SoftwareUpgradeTableViewCell>;
