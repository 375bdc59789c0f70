#pragma once
// The unlock counters: every attempt the unlock timing recorder stored, counted as successes and
// failures, each kind in rows of message and count (sorted by message). The table is read and
// counted on a background queue, again whenever a record is stored while the screen lives; the
// screen takes the result on the main queue. Its button opens every record as a page
// (DBListViewController).

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Core/Models/RecordModels.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Platform/UIKit/TableView.h"

class BLTCUnlockCountTestVC : public TestToolViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "开锁统计";
    static constexpr const char* kShowListTitle = "查看数据";
    LOCKAPP_SCREEN(BLTCUnlockCountTestVC);
    void viewDidLoad() override;

    // Counts the stored records anew.
    void loadTestData();
    void showDBList(platform::ui::Control&);

    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(dataArray.size()); }
    int numberOfRows(platform::ui::TableView&, int section) override {
        return test_tools::rowCount(dataArray, section);
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    std::string titleForHeader(platform::ui::TableView&, int section) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 50; }
    double heightForHeader(platform::ui::TableView&, int) override { return 44; }
    double heightForFooter(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;

    platform::ui::TableViewPtr tableView;
    platform::ui::ButtonPtr showDBListButton;
    // Every stored record, oldest first.
    std::vector<BLTCUnlockTestModel> modelsArray;
    // Section 0 the successes, section 1 the failures: "message:count".
    test_tools::TextSections dataArray;
    std::uint64_t successTime = 0;
    std::uint64_t failTime = 0;

  protected:
    std::string barTitle() const override { return kTitle; }

  private:
    unsigned loads_ = 0;
};
