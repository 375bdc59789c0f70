#pragma once
// The "概述" tab of the older tab screen: the current lock's details from the server in three rows
// (the lock with its address and battery, the user's access period, and the entry to send a
// one-time password), reloaded by its pull and by three notifications.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/TableView.h"

// The older lock details: a lock record with the lock's place, kind and state.
class SummarizeDataModel : public ModelOf<SummarizeDataModel, MainDataModel> {
  public:
    static constexpr const char* kClassName = "SummarizeDataModel";
    static FieldList ownFields();

    OptText region_code, address, house_code, house_id, room_code, door_type, install_type, lock_kind,
        comu_status, lock_status, anti_lock_status, door_status, auth_type;
};

class SummarizeViewController : public BaseViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "概述";
    static constexpr const char* kNoAddress = "房东暂未设置门锁地址";

    LOCKAPP_SCREEN(SummarizeViewController);
    ~SummarizeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadData();
    // Rebuilds the three rows and reloads the table.
    void addData(const std::optional<std::string>& remark, const std::optional<std::string>& address,
                 const std::string& startTime, const std::string& endTime,
                 const std::optional<std::string>& name, const std::string& power);
    void buttonClicked(platform::ui::Control& sender) override;

    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 70; }
    double heightForHeader(platform::ui::TableView&, int section) override { return section == 0 ? 5 : 0.1; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.1; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr summarizeTableView;
    std::vector<CellDictionary> headArray, dataArray, bottomArray;
    std::vector<std::shared_ptr<SummarizeDataModel>> modelArray;
    std::int64_t isHuoseLandlord = 0;

  private:
    void refreshNow();
    void showReply(const service::Answer& reply);
};
