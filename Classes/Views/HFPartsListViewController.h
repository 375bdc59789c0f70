#pragma once
// A page that shows a few prepared parts in a list under its 64-point bar: one part per section, laid
// into a plain row as wide as the screen (no selection) and as high as the part's frame; a 7-point
// clear header before the first section and a 7-point clear footer after each. The add-lock help page
// and the lock-added screen are such pages.
//
//   void viewDidLoad() override {
//       HFPartsListViewController::viewDidLoad();
//       parts = {helpView, startView};          // each with its height in its frame
//       addPartsList();
//   }

#include <memory>
#include <vector>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFPartsListViewController : public HFBaseViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
  public:
    static constexpr double kSpacing = 7;

    platform::ui::TableViewPtr tableView;
    // The parts, top down.
    std::vector<platform::ui::ViewPtr> parts;

    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(parts.size()); }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int section) override {
        return section == 0 ? kSpacing : 0;
    }
    double heightForFooter(platform::ui::TableView&, int) override { return kSpacing; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;

  protected:
    // The list ("tableView") under the bar, over the rest of the view.
    void addPartsList();
};
