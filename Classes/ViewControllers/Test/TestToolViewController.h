#pragma once
// The base of the tester's screens that are pushed over another: its own bar with the title and a
// back button ("back") that sends backButtonClicked, which pops the screen, animated, so that
// `buttonClicked` stays free for a screen's own button. The pan-back swipe is on while it shows (the
// base screen's appearance steps).

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class TestToolViewController : public BaseViewController {
  public:
    void viewDidLoad() override;
    virtual void backButtonClicked(platform::ui::Control& sender);

  protected:
    virtual std::string barTitle() const = 0;
    // The whole screen below the bar.
    static platform::ui::Rect contentFrame();
};

// What the tester's screens share of their tables and bars.
namespace test_tools {

// The lock the test menu hands on in "dataModel" (its text values); none without it.
std::shared_ptr<MainDataModel> lockFromOptions(const nlohmann::json& options);

// Sections of row texts.
using TextSections = std::vector<std::vector<std::string>>;
int rowCount(const TextSections& sections, int section);
// A plain cell ("cell") showing the row's text.
platform::ui::TableViewCellPtr textCell(platform::ui::TableView& table, const TextSections& sections,
                                        platform::ui::IndexPath path, platform::ui::TextAlignment alignment,
                                        int lines = 1);

// The bar's left button, named so the driver and scripts can reach it; none when the bar has none.
platform::ui::ButtonPtr nameLeftBarButton(const platform::ui::ViewPtr& bar, const std::string& name);

// The tester's flat buttons: clear, black title (normal and highlighted), a black border of that
// width, corner radius 3, white fade and black tap circle at alpha 0.2, no shadow.
void styleFlatButton(platform::ui::MaterialButton& button, double borderWidth);

// A clear section header or footer of that height across the table.
platform::ui::ViewPtr clearSectionView(const platform::ui::TableView& table, double height);

}  // namespace test_tools
