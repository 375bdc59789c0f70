#pragma once
// "版本更新": the application's own version ("岚启" and the short version) beside the newest one the
// service knows ("%@system/app/latest_version"), shown as they are: nothing compared, nothing
// offered. Until a good reply the table holds two empty rows; ten taps on the footer then add the
// build number to the own version. A failed request shows its message in the standard alert.
// Made by name with no options; no screen of the application opens it.

#include <string>
#include <vector>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

class HFUpdateVersionViewController : public HFBaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "版本更新";
    static constexpr const char* kLatestVersionPath = "%@system/app/latest_version";
    static constexpr const char* kCellIdentifier = "changeiphoneNumberCell";
    static constexpr const char* kVersionFormat = "岚启%@";
    static constexpr int kDetailTaps = 10;
    static constexpr double kRowHeight = 55;
    static constexpr double kHeaderHeight = 7;
    static constexpr double kFooterHeight = 80;

    LOCKAPP_SCREEN(HFUpdateVersionViewController);

    void viewDidLoad() override;

    // The two rows of a good reply, else none.
    std::vector<CellDictionary> dataArray;

    void addData();
    // The ten taps' action: the own version with its build number.
    void showDetailVersion();
    // "岚启" followed by the text.
    static std::string versionText(const std::string& version);
    void leftButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control& sender) override { leftButtonClicked(sender); }
    void buttonClicked(platform::ui::Control& sender) override { leftButtonClicked(sender); }

    // --- Table: always two rows.
    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return 2; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    double heightForFooter(platform::ui::TableView&, int) override { return kFooterHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override { return footerBackView; }
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

    // --- Views.
    platform::ui::TableViewPtr updateVersionTableView;
    platform::ui::ViewPtr footerBackView;
    platform::ui::MaterialButtonPtr footerEnterButton;
    platform::ui::ImageViewPtr footerViewBottomImg;
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;

  private:
    void createFooter();
    void showReply(const nlohmann::json& reply);
};
