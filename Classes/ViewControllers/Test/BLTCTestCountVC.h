#pragma once
// The tester's menu for one lock: two sections of test screens by class name. A row opens its
// screen through the screen makers, the firmware screen with the lock's address and the history
// screen with the lock's record; a name no maker answers opens nothing.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Platform/UIKit/TableView.h"

class BLTCTestCountVC : public TestToolViewController,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "门锁测试";
    static constexpr const char* kFirmwareScreen = "UpdateSoftVersionVC";
    static constexpr const char* kHistoryScreen = "GetUnlockHistoryViewCtr";

    // Options: "dataModel", the lock's text values.
    static std::shared_ptr<BLTCTestCountVC> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(BLTCTestCountVC);
    void viewDidLoad() override;

    const std::shared_ptr<MainDataModel>& dataModel() const { return dataModel_; }
    void setDataModel(std::shared_ptr<MainDataModel> lock) { dataModel_ = std::move(lock); }
    // Fills the two sections and reloads.
    void loadData();
    // What the screen of that class is made with.
    nlohmann::json optionsForScreen(const std::string& className) const;

    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(dataArray.size()); }
    int numberOfRows(platform::ui::TableView&, int section) override {
        return test_tools::rowCount(dataArray, section);
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    std::string titleForHeader(platform::ui::TableView&, int section) override;
    double heightForFooter(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr tableView;
    test_tools::TextSections dataArray;

  protected:
    std::string barTitle() const override { return kTitle; }

  private:
    std::shared_ptr<MainDataModel> dataModel_;
};
