#pragma once
// Row cells of settings lists, filled from a dictionary held by identity: a label with a right-hand
// text and an arrow (the older lock settings list loads it by the name "SettingCenterTableViewCell"),
// the same with an icon, and a coloured icon block with a label and an arrow. The ripple lives in
// the row's background view, under the row's parts, where awakeFromNib puts it.

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Views/PanelCell.h"

class SettingCenterTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<SettingCenterTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<SettingCenterTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr bgImg, arrowImg, bottomImg;
    platform::ui::LabelPtr centerLabel, rigthLabel;

    bool arrowIsHiden() const { return arrowIsHiden_; }
    void setArrowIsHiden(bool hide);
    bool rigthIsHiden() const { return rigthIsHiden_; }
    void setRigthIsHiden(bool hide);
    bool isCilckEffect() const { return isCilckEffect_; }
    void setIsCilckEffect(bool on);

    void layoutSubviews() override;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;
    // The label and right-hand text fonts' sizes.
    void setFontSizes(double label, double right);

  private:
    bool arrowIsHiden_ = false, rigthIsHiden_ = false, isCilckEffect_ = false;
};

// With an icon; "back_member" as its arrow.
class HFSettingCenterTableViewCell : public SettingCenterTableViewCell {
  public:
    static std::shared_ptr<HFSettingCenterTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFSettingCenterTableViewCell>(reuseIdentifier);
    }
    platform::ui::ImageViewPtr headerImg;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    // An empty or missing icon name keeps the icon shown.
    void showModel(const nlohmann::json& dictionary) override;
};

class SettingTableViewCell : public PanelCell {
  public:
    static std::shared_ptr<SettingTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<SettingTableViewCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr bgView;
    platform::ui::ImageViewPtr headView, arrowView;
    platform::ui::LabelPtr nameLabel;

    const CellDictionary& dataModel() const { return modelDic(); }
    void setDataModel(CellDictionary dictionary) { setModelDic(std::move(dictionary)); }
    bool isHide() const { return isHide_; }
    void setIsHide(bool hide);
    bool isHighLight() const { return isHighLight_; }
    void setIsHighLight(bool on) { isHighLight_ = on; }
    std::int64_t colorNumber() const { return colorNumber_; }
    // 1 paints the icon block orange, any other number green.
    void setColorNumber(std::int64_t number);

    void layoutSubviews() override;

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
    void showModel(const nlohmann::json& dictionary) override;

  private:
    void paintHeadView();
    bool isHide_ = false, isHighLight_ = false;
    std::int64_t colorNumber_ = 0;
};
