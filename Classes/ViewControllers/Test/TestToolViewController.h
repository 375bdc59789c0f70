#pragma once
// The base of the tester's screens that are pushed over another: its own bar with the title and a
// back button ("backButton") that sends backButtonClicked, which pops the screen, animated. The pan-back
// swipe is on while it shows (the base screen's appearance steps).

#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/TableView.h"

class TestToolViewController : public BaseViewController {
  public:
    void viewDidLoad() override;
    virtual void backButtonClicked(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override { backButtonClicked(sender); }

  protected:
    virtual std::string barTitle() const = 0;
    // The whole screen below the bar.
    static platform::ui::Rect contentFrame();
};

// What the tester's screens share of their tables and bars.
namespace test_tools {

// Sections of row texts.
using TextSections = std::vector<std::vector<std::string>>;
int rowCount(const TextSections& sections, int section);
// A plain cell ("cell") showing the row's text.
platform::ui::TableViewCellPtr textCell(platform::ui::TableView& table, const TextSections& sections,
                                        platform::ui::IndexPath path, platform::ui::TextAlignment alignment,
                                        int lines = 1);

// Names the bar's left button, so the driver and scripts can reach it.
void nameLeftBarButton(const platform::ui::ViewPtr& bar, const std::string& name);

// A clear section header or footer of that height across the table.
platform::ui::ViewPtr clearSectionView(const platform::ui::TableView& table, double height);

}  // namespace test_tools
