/*
 * Declares a table screen that acts as its own data source and delegate, so the table asks this
 * object for its rows, heights and header and reports selection and scrolling back to it. The row
 * count is read straight from dataArray, while the heights are fixed here. Button presses reach
 * leftBarAction either directly or through buttonClicked, which only forwards. The table, the bar
 * and the parts of the footer are kept as members, so later calls can reach the views already
 * made.
 */
#pragma once
// "感应开门": one switch stored in the preference "reactionOpenDoor" ("1" or "0"; nothing or a blank
// counts as "1"), and while it is on an explanatory footer of pictures and texts.

#include <string>
#include <vector>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class HFReactionOpenDoorViewController : public HFBaseViewController,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "感应开门";
    // Renaming the key would leave a stored "0" unread, and the switch would come back as "1" by
    // the rule of readNotNullStr.
    static constexpr const char* kStateKey = "reactionOpenDoor";

    LOCKAPP_SCREEN(HFReactionOpenDoorViewController);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void createTableView();
    void addData();
    // The stored text, or "1" when it is absent or blank.
    static std::string readNotNullStr(const std::string& key);
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }
    void strartVerifyAction(platform::ui::Control&) {}

    // The section is ignored and the count is the vector's present size, so a change to dataArray
    // needs a table reload to keep rows and data in step.
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.1; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView&) override;

    std::vector<CellDictionary> dataArray;
    platform::ui::TableViewPtr reactionOpenDoorTableView;
    platform::ui::ViewPtr footBackView;
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ImageViewPtr footImg, iconImg, bottomOneImg, buttonBackImg;
    platform::ui::MaterialButtonPtr footButton;
    platform::ui::LabelPtr iconLable, topOneLabel, topTwoLable, bottomOneLabel, bottomTwolabel,
        bottomThreeLabel;

  private:
    void createFooter();
};
