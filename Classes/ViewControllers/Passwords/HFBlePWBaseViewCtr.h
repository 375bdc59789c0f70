#pragma once
// What the password screens of a kind-1 lock share (the two lists and the details): the own bar in
// palette colour 1 with its back button, its title and a right button (hidden unless a screen uses
// it), and under it one table without automatic insets, with lines in palette colour 6 inset 20
// points at both sides, a clear background, a clear 1-point footer and clear 7-point section
// footers. The screens fill the table.

#include <memory>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFBlePWBaseViewCtr : public HFBaseViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
  public:
    static constexpr double kBarHeight = 64;
    static constexpr double kSectionFooterHeight = 7;

    // --- Views.
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ButtonPtr rightBarButton;
    platform::ui::TableViewPtr tableView;

    void viewDidLoad() override;
    // The bar's back button.
    void buttonClicked(platform::ui::Control& sender) override;

    double heightForFooter(platform::ui::TableView&, int) override { return kSectionFooterHeight; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;

  protected:
    virtual std::string screenTitle() const = 0;
    // Back one screen.
    void goBack();
    // A clear view as wide as the table.
    static platform::ui::ViewPtr clearView(platform::ui::TableView& table, double height);
};
