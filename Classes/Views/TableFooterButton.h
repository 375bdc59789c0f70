#pragma once
// The confirm button of the older settings screens, in their table's footer: a clear footer 50
// points high as wide as the table (the screen's width while the table is narrower than half the
// screen) holding a flat material button 45 points high with 10-point margins. The footer follows
// the table's size; the button is made once.

#include <string>

#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

namespace table_footer_button {

inline constexpr double kFooterHeight = 50;

// Makes the button and its footer and keeps them sized to the table, reloading it on a change.
platform::ui::MaterialButtonPtr install(const platform::ui::TableViewPtr& table, const std::string& title,
                                        const std::string& name);
// Sizes the footer and the button to the table and sets the footer again.
void layout(platform::ui::TableView& table, const platform::ui::MaterialButtonPtr& button);

}  // namespace table_footer_button
