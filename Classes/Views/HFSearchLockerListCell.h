#pragma once
// The row of the search lists (locks and gateways found nearby): the address at the left, the action
// ("添加", or the install state) at the right before an arrow, and a red point for the screens that
// mark a row. It only lays its parts out; the screens fill and colour them.

#include <memory>

#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Platform/UIKit/UIKit.h"

class HFSearchLockerListCell : public HFHomeTimeBaseCell {
  public:
    static constexpr const char* kReuseIdentifier = "search_lock_list";
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<HFSearchLockerListCell> create(
        const std::string& reuseIdentifier = kReuseIdentifier) {
        return fromNib<HFSearchLockerListCell>(reuseIdentifier);
    }

    platform::ui::LabelPtr lockTitleLabel, actionLabel;
    platform::ui::ImageViewPtr red_point_imageView, right_arrrow_imageView;

  protected:
    void loadNibContents() override;
};
using HFSearchLockerListCellPtr = std::shared_ptr<HFSearchLockerListCell>;
