#pragma once
// A row of the home screen's unlock-record section: a dot, the user, the way of opening and the
// time on one 40-point row. The screen fills the labels; a reused row is emptied first.

#include <memory>
#include <string>

#include "Classes/ViewControllers/Home/HFRecordCells.h"

class HFHomeUnlockRecordCell : public HFRecordBaseCell {
  public:
    static constexpr const char* kReuseIdentifier = "unlockCell";
    static std::shared_ptr<HFHomeUnlockRecordCell> create(
        const std::string& reuseIdentifier = kReuseIdentifier) {
        return fromNib<HFHomeUnlockRecordCell>(reuseIdentifier);
    }
    platform::ui::LabelPtr userLabel, actionLabel, timeLabel;
    platform::ui::ViewPtr bottomSeparateLineView;

    void prepareForReuse() override;

  protected:
    void loadNibContents() override;
    // Only the user's name is set up: it is cut in the middle when too long.
    void awakeFromNib() override;
    const platform::ui::ViewPtr& bottomLine() const override { return bottomSeparateLineView; }
};
