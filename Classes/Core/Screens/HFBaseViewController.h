#pragma once
// The base of the newer screens: the palette background, no automatic scroll insets, separator
// lines above and below a view, the material button border style and the current lock's id.

#include <map>
#include <string>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"

class HFBaseViewController : public BaseViewController {
  public:
    void viewDidLoad() override;

    // The current lock's id, else the first-used lock's.
    std::string getCurrentLockerId() const;
    // Two 0.5-point lines, at the top and the bottom of the view; a second call reuses them.
    void addSeparatorLineViewForView(const platform::ui::ViewPtr& view);
    // Flat, clear, a thin black border with rounded corners, "Roboto Condensed" 15.
    static void setButtonBorderAttribute(const platform::ui::MaterialButtonPtr& button);

    struct SeparatorLines {
        platform::ui::ViewPtr upLine, downLine;
    };
    // Per decorated view, keyed by its address text ("%p").
    const std::map<std::string, SeparatorLines>& viewSeperateLinesDict() const {
        return viewSeperateLinesDict_;
    }

  private:
    std::map<std::string, SeparatorLines> viewSeperateLinesDict_;
};
