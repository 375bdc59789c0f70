#pragma once
// The row of a period keypad password in the members tab and the period password list: the
// recipient's name at the left, the phone number in the middle, the validity at the right (two
// lines: start over end) before an arrow. It has no behaviour of its own: its users fill the labels
// and colour them.

#include <memory>
#include <string>

#include "Classes/Views/BaseTableViewCell.h"
#include "Platform/UIKit/UIKit.h"

class HFBleLongTimePWTableViewCell : public BaseTableViewCell {
  public:
    static constexpr double kRowHeight = 55;
    static std::shared_ptr<HFBleLongTimePWTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFBleLongTimePWTableViewCell>(reuseIdentifier);
    }

    platform::ui::LabelPtr userNameLabel, centerPhoneNumLabel, leftTimeLabel;
    platform::ui::ImageViewPtr leftArrowImageView;
    // The layout's gap between the validity and the arrow, applied at every layout.
    double leftConstraint = 8;

    void layoutSubviews() override;

  protected:
    void loadNibContents() override;
};
using HFBleLongTimePWTableViewCellPtr = std::shared_ptr<HFBleLongTimePWTableViewCell>;
