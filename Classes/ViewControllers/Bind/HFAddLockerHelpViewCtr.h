#pragma once
// "添加门锁", the first page of adding a lock: what to check before the search, what to read, and the
// start button "开始添加", which opens the lock search. HFAddGatewayViewCtr is the same page under
// another class name, opening the same search.

#include <memory>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/UIKit.h"

class HFAddLockerHelpViewCtr : public HFBaseViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "添加门锁";
    static constexpr const char* kStartTitle = "开始添加";

    // Registers the makers under "HFAddLockerHelpViewCtr" and "HFAddGatewayViewCtr".
    static void registerMakers();
    std::string className() const override { return "HFAddLockerHelpViewCtr"; }

    void viewDidLoad() override;

    void startButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    // --- Table: the three parts, one per section.
    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int section) override { return section == 0 ? 7 : 0; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;

    platform::ui::ImageViewPtr navBarVIew;
    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr addLockHelpView, addLockReadView, startBindButtonBgView;
    platform::ui::MaterialButtonPtr startButton;

  private:
    const platform::ui::ViewPtr& partOf(int section) const;
};

class HFAddGatewayViewCtr : public HFAddLockerHelpViewCtr {
  public:
    std::string className() const override { return "HFAddGatewayViewCtr"; }
};
