#pragma once
// A row of the home screen's unlock-record section: a dot, the user, the way of opening and the
// time on one 40-point row. The screen fills the labels; a reused row is emptied first.

#include <memory>
#include <string>

#include "Classes/ViewControllers/Home/HFRecordCells.h"

class HFHomeUnlockRecordCell : public HFUnlockRowCell {
  public:
    static constexpr const char* kReuseIdentifier = "unlockCell";
    static std::shared_ptr<HFHomeUnlockRecordCell> create(
        const std::string& reuseIdentifier = kReuseIdentifier) {
        return fromNib<HFHomeUnlockRecordCell>(reuseIdentifier);
    }
    platform::ui::ViewPtr bottomSeparateLineView;

  protected:
    void loadNibContents() override;
    const platform::ui::ViewPtr& bottomLine() const override { return bottomSeparateLineView; }
};
