#pragma once
// The row of a member of a lock of kind "1" in the members tab and the expired list: a red dot for a
// member who may authorise others, the name, the phone number, a right-hand text and the disclosure
// arrow. The cell holds no member: the screen that hands it out writes its images and texts.

#include <memory>
#include <string>

#include "Classes/Views/BaseTableViewCell.h"
#include "Platform/UIKit/UIKit.h"

class HFBleMembersTableViewCell : public BaseTableViewCell {
  public:
    static constexpr double kRowHeight = 55;
    static std::shared_ptr<HFBleMembersTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFBleMembersTableViewCell>(reuseIdentifier);
    }

    platform::ui::ImageViewPtr redPointImageView;
    platform::ui::LabelPtr userNameLabel;
    platform::ui::LabelPtr centerPhoneNumLabel;
    platform::ui::ImageViewPtr rightArrowImageView;
    platform::ui::LabelPtr rightLabel;

  protected:
    void loadNibContents() override;
};
