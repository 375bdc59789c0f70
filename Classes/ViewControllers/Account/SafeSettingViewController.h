#pragma once
// The security settings: a list whose one row, "  指纹", leads to the fingerprint switch. The row
// shows only while the last availability check found a sensor (status 0 or 1). The switch is the
// fingerprint manager's: turning it on needs an enrolled finger, turning it off a matching one.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Platform/UIKit/TableView.h"

// What both lists share: the title on the screen's own bar (or the navigation bar), a clear list of
// 70-point rows under a 5-point header, "safeCell" rows and a way back.
class SafeSettingListViewController : public BaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kCellIdentifier = "safeCell";
    static constexpr const char* kRowText = "  指纹";

    void viewDidLoad() override;
    // Both pop the screen.
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control&) override;

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 70; }
    double heightForHeader(platform::ui::TableView&, int) override { return 5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;

    platform::ui::TableViewPtr tableView;
    std::vector<nlohmann::json> dataArray;

  protected:
    virtual std::string screenTitle() const = 0;
    // A "safeCell" showing the row's "centerText", with the accessory, laid out in the row.
    CustomSubTitleCellPtr rowCell(platform::ui::TableView& table, platform::ui::IndexPath indexPath,
                                  const platform::ui::ViewPtr& accessory);
};

class SafeSettingViewController : public SafeSettingListViewController {
  public:
    static constexpr const char* kTitle = "安全设置";

    LOCKAPP_SCREEN(SafeSettingViewController);
    void viewDidLoad() override;
    void addData();

    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    // Pushes a new screen of the class the row names, when one is registered.
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

  protected:
    std::string screenTitle() const override { return kTitle; }
};
