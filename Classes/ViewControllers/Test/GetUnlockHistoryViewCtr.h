#pragma once
// The history reading test for one lock: at load it asks the server for the lock's records of the
// last three days (the reply is not used); "获取开门记录" reads the lock's records over the link into
// the local table through the history model, which shows its own messages, and then lists the
// lock's local rows, which the model goes on to upload.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/RecordModels.h"
#include "Classes/Domain/GetUnlockHistoryModel.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class GetUnlockHistoryViewCtr : public TestToolViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "开门记录测试";
    static constexpr const char* kButtonTitle = "获取开门记录";
    static constexpr std::int64_t kServerWindowSeconds = 259200;
    static constexpr double kRowHeight = 60;

    // Options: "dataModel", the lock's text values.
    static std::shared_ptr<GetUnlockHistoryViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(GetUnlockHistoryViewCtr);
    void viewDidLoad() override;

    void setDataModel(std::shared_ptr<MainDataModel> lock) { dataModel = std::move(lock); }
    void readHistoryListFromServers();
    void getHistoryAction(platform::ui::Control& sender);
    void readData();
    // "%@    %@     %@": the way, the slot or user, the time.
    static std::string rowText(UnlockHistoryModel& record);

    const GetUnlockHistoryModelPtr& vcModel() const { return vcModel_; }

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }

    std::shared_ptr<MainDataModel> dataModel;
    std::vector<std::shared_ptr<UnlockHistoryModel>> dataArray;
    platform::ui::MaterialButtonPtr getHistoryButton;
    platform::ui::TableViewPtr tableView;

  protected:
    std::string barTitle() const override { return kTitle; }

  private:
    GetUnlockHistoryModelPtr vcModel_;
};
