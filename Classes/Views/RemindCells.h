#pragma once
// The cells of the reminder screens: a named row with a switch (the push reminders, the lock's voice
// reminders and the proximity switch), and the voice screen's static note with pictures.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Views/BaseTableViewCell.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/Controls.h"

class HFRemindTableViewCell : public BaseTableViewCell {
  public:
    static constexpr double kRowHeight = 55;
    // The part of a name shown in palette colour 3.
    static constexpr const char* kNoteSuffix = "(密码操作、用户/门卡管理)";
    // The mark of a reminder that cannot be switched off, in place of the switch.
    static constexpr const char* kAlwaysOnText = "必开";
    static constexpr int kAlwaysOnLabelTag = 4706;

    static std::shared_ptr<HFRemindTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFRemindTableViewCell>(reuseIdentifier);
    }
    // The usage event of a row's switch, by the row's name; none for a row that sends none.
    static std::optional<std::string> eventIdForName(const std::string& name);

    platform::ui::LabelPtr contentLabel;
    platform::ui::ImageViewPtr bottomImg;
    platform::ui::ViewPtr bgVIew;
    // Named "selectSwitch-" and the row's name, so a script finds each row's switch.
    platform::ui::SwitchPtr selectSwitch;
    // Gets the switch's new state after each change.
    std::function<void(bool)> switchState;

    // {"nameLabelText", "switchState"}; shown only when it is not the dictionary held already.
    const CellDictionary& modelDic() const { return modelDic_; }
    void setModelDic(CellDictionary dictionary);
    bool isHideswitch() const { return isHideswitch_; }
    void setIsHideswitch(bool hide);
    bool isHideBottomImg() const { return isHideBottomImg_; }
    void setIsHideBottomImg(bool hide);
    // Hides the switch and shows "必开" at `x` (60 × 30 at y 15, right-aligned, palette colour 3), or
    // shows the switch and hides the mark.
    void setAlwaysOn(bool alwaysOn, double x);

    void selectSwitchAction(platform::ui::Control& sender);

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;

  private:
    CellDictionary modelDic_;
    bool isHideswitch_ = false, isHideBottomImg_ = false;
};
using HFRemindTableViewCellPtr = std::shared_ptr<HFRemindTableViewCell>;

class HFRemindSoundFooterTableViewCell : public BaseTableViewCell {
  public:
    static constexpr double kRowHeight = 300;

    static std::shared_ptr<HFRemindSoundFooterTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFRemindSoundFooterTableViewCell>(reuseIdentifier);
    }

    platform::ui::ImageViewPtr iconImg, oneImg, twoImg, centerImg, bottomImg;
    platform::ui::LabelPtr iconLabel, oneLable, twoLable;
    platform::ui::ViewPtr backView;

    void createViews();

  protected:
    void loadNibContents() override;
    void awakeFromNib() override;
};
