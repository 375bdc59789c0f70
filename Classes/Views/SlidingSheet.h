#pragma once
// A sheet that slides up from the bottom edge of a screen's view and back down, as the region panels
// and the address editors' picker sheets do. Off screen the sheet is in no view.

#include "Platform/UIKit/UIKit.h"

namespace sliding_sheet {

// In `over` with its bottom on over's bottom edge.
bool isShown(const platform::ui::View& sheet, const platform::ui::View& over);
// Puts the sheet into `over` just below its bottom edge, as wide as it, and slides it up until its
// bottom meets over's bottom.
void slideIn(const platform::ui::ViewPtr& sheet, const platform::ui::ViewPtr& over, double seconds);
// Slides the sheet down until its top is at the bottom edge of its view, then takes it out (unless it
// was slid in again meanwhile). Nothing when it is in no view.
void slideOut(const platform::ui::ViewPtr& sheet, double seconds);

}  // namespace sliding_sheet
