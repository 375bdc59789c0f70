#pragma once
// The row of a kind-1 lock's one-time password (the one-time list and the members tab): the period
// row's parts and outlets, the time text on one line (the time left, or the end of an ended one).

#include <memory>
#include <string>

#include "Classes/Views/HFBleLongTimePWTableViewCell.h"

class HFBleOneTimePWTableViewCell : public HFBleLongTimePWTableViewCell {
  public:
    static std::shared_ptr<HFBleOneTimePWTableViewCell> create(const std::string& reuseIdentifier = {}) {
        return fromNib<HFBleOneTimePWTableViewCell>(reuseIdentifier);
    }

  protected:
    void loadNibContents() override;
};
