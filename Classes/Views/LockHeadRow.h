#pragma once
// The current lock's head row of the older editors: the role image, the lock's name in white and its
// address below it, white, or "房东暂未设置门锁地址" in faded white when there is none, over the
// role's colour.

#include <optional>
#include <string>

#include "Classes/Views/CustomSubTitleCell.h"

namespace lock_head_row {

inline constexpr const char* kNoAddress = "房东暂未设置门锁地址";

// Call before loadSubViewForCellRect(); a blank image name shows none.
void fill(CustomSubTitleCell& cell, const std::string& imageName, const std::string& title,
          const std::string& address, const std::optional<platform::ui::Color>& background);

}  // namespace lock_head_row
