#pragma once
// A panel with an icon and two lines of text (the access period on the older summary tab).

#include "Classes/Views/PanelCell.h"

class SummarizeTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<SummarizeTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<SummarizeTableViewCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr bgView;
    platform::ui::ImageViewPtr headImg, rightImg, bottomImg;
    platform::ui::LabelPtr topLabel, bottomLabel;

    bool isHidenRight() const { return isHidenRight_; }
    void setIsHidenRight(bool hide);
    bool isHidenBottom() const { return isHidenBottom_; }
    void setIsHidenBottom(bool hide);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;

  private:
    bool isHidenRight_ = false, isHidenBottom_ = false;
};
