#pragma once
// A row of a lock's one-time password history: the recipient's number and name at the left, the
// remaining time or the end at the right, over a white panel with a line of its own. The history
// screen fills the labels (grey for an ended password) and hides the line.

#include <memory>
#include <string>

#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Platform/UIKit/UIKit.h"

class HFSendOneTimePWCell : public HFHomeTimeBaseCell {
  public:
    static constexpr double kRowHeight = 55;
    static std::shared_ptr<HFSendOneTimePWCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFSendOneTimePWCell>(reuseIdentifier);
    }

    platform::ui::ViewPtr bgView;
    platform::ui::LabelPtr mobileLabel, userNameLabel;
    platform::ui::ViewPtr seperateLineView;
    platform::ui::LabelPtr timeLable;

  protected:
    void loadNibContents() override;
};
