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
    // The page's title, a left button of the system bar ("HF_back_button_icon", no title) and the
    // self-drawn bar in palette colour 1 whose back button is named "leftBarButton"; both buttons
    // go back through leftBarAction (the bar's through buttonClicked). The bar, named as given.
    platform::ui::ImageViewPtr createBackBar(const std::string& title, const std::string& barName);
    // The bar the newer screens draw themselves: 64 points in palette colour 1 at the top of the
    // view (createNavBarWith), named "navBarView", its back button ("HF_back_button_icon") named
    // "leftBarButton" and calling buttonClicked, and the title.
    struct OwnNavBar {
        platform::ui::ImageViewPtr navBarView;
        platform::ui::ButtonPtr leftBarButton;
        platform::ui::LabelPtr titleLabel;
    };
    OwnNavBar addOwnNavBar(const std::string& title);
    // Titles the screen and gives it its own bar, its parts put into the given holders.
    void makeOwnBar(const std::string& title, platform::ui::ImageViewPtr& bar, platform::ui::ButtonPtr& back,
                    platform::ui::LabelPtr& titleLabel);
    // The own bar when the navigation bar is hidden (or there is none), else the navigation title and
    // a back button with the image and no title; the top of the content below.
    double makeBarOrTitle(const std::string& title, platform::ui::ImageViewPtr& bar,
                          platform::ui::ButtonPtr& back, platform::ui::LabelPtr& titleLabel);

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
