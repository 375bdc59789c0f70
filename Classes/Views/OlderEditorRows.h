#pragma once
// The rows of the older editors of the current lock (its remark, a key holder's remark, its address):
// subtitle cells inset 1/10/1/10 on a clear row, the lock's head row over the role colour, and the
// captions of the edited rows.

#include <memory>
#include <optional>
#include <string>

#include "Classes/Views/CustomSubTitleCell.h"

namespace older_editor_rows {

inline constexpr const char* kNoAddress = "房东暂未设置门锁地址";

// A reused or new subtitle cell, cleared, without tap effect or selection, framed to the table's width
// and the row height; lay it out with loadSubViewForCellRect() once filled.
CustomSubTitleCellPtr dequeue(platform::ui::TableView& table, const std::string& identifier,
                              double rowHeight);
// The head row: the role image (none for a blank name), the lock's name in white and its address
// below it, white, or kNoAddress in faded white when there is none. Before loadSubViewForCellRect().
void fillHead(CustomSubTitleCell& cell, const std::string& imageName, const std::string& title,
              const std::string& address, const std::optional<platform::ui::Color>& background);
// A right-aligned caption in the system font at 12 points and the light blue of the older forms.
platform::ui::LabelPtr addCaption(const platform::ui::ViewPtr& content, const platform::ui::Rect& frame,
                                  const std::string& text);

}  // namespace older_editor_rows
