#pragma once
// The home screen of one lock, the first tab ("主页") of its tab screen: the lock's name, network
// state, battery and (for locks with door sensors) door, main bolt and anti-lock state; the unlock
// button; the two latest unlock records and pushed messages; and the menu of the first-used lock.
//
// The screen takes its lock from the stored current lock (homeViewType 1) or the first-used lock
// (homeViewType 0); lockerType 0 is a Bluetooth-only lock, 1 a lock with its own network link.
// The status header is a view of the lock's kind (HFLockerInfoHeaderView, HFMorvaneInfoHeaderView);
// the screen picks the values. The unlock button and the unlock model's calls live in
// HFHomeViewControllerUnlock.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/HFHomeVCModel.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/ViewControllers/Home/HFLockerInfoHeaderView.h"
#include "Classes/ViewControllers/Home/HFMorvaneInfoHeaderView.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Classes/Views/LKPopoverViewController.h"
#include "Platform/UIKit/RefreshHeader.h"

class AddressDB;
class HFUnlockRecordsViewCtr;
class HFMessageRecordsViewCtr;
class KeyCMDModel;
class UnlockVCModel;

class HFHomeViewController : public HFBaseViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public LKPopoverControllerDelegate {
  public:
    LOCKAPP_SCREEN(HFHomeViewController);
    // Made by name with "homeViewType" and "lockerType" (0 when absent).
    static std::shared_ptr<HFHomeViewController> fromOptions(const nlohmann::json& options);
    ~HFHomeViewController() override;

    // --- Configuration (set by the tab screen before the screen is shown).
    std::int64_t homeViewType() const { return homeViewType_; }
    void setHomeViewType(std::int64_t type) { homeViewType_ = type; }
    std::int64_t lockerType() const { return lockerType_; }
    void setLockerType(std::int64_t type) { lockerType_ = type; }

    // --- Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- The lock.
    // The stored lock for the view type, saved back as the current lock; none (and back to the
    // list) when there is none or when its type does not match lockerType.
    std::shared_ptr<HFUserLockerModel> getCurrentLockerData();
    // The header from the stored lock, without a request.
    void loadLockerData();
    // The pull-to-refresh action: details, latest lists, header, table.
    void loadData();
    void loadLockerInfoForLocker(const std::shared_ptr<HFUserLockerModel>& lock);
    // What the details reply does to the screen: read and kept as the current lock's
    // (Classes/Domain/LockDetails.h), then the title and the header from it.
    void handleLockInfoReply(const std::shared_ptr<HFUserLockerModel>& lock, const service::Answer& reply);
    // The lock's address (naming the lock it is of, lock_address) and kind.
    void saveCurrentModel(const HFUserLockerModel& lock);
    static std::optional<std::string> regionChangeCode(const std::string& code);
    static std::optional<std::string> getRegionChangeWithCode(const std::string& code, AddressDB& db);

    // --- Status header (the header views show; the screen picks the header and the values).
    // 0 empty/missing, 1 integer value 0, 2 integer value 1, none for anything else.
    static std::optional<int> networkStateFor(const std::optional<std::string>& comuStatus);
    void loadWIFIStatuComu_status(const std::optional<std::string>& comuStatus,
                                  const std::optional<std::string>& rssiNodeRcv);
    void loadWIFIStatu(int state, const std::optional<std::string>& rssiNodeRcv);
    void loadBleWIFIStatu(int state, const std::optional<std::string>& rssiNodeRcv);
    void loadPowerInfoForPower(std::int64_t power);
    static int doorStateFor(const std::optional<std::string>& lockStatus,
                            const std::optional<std::string>& biasStatus,
                            const std::optional<std::string>& antiLockStatus,
                            const std::optional<std::string>& doorStatus,
                            const std::optional<std::string>& comuStatus);
    void loadDoorStatuLock_status(const std::optional<std::string>& lockStatus,
                                  const std::optional<std::string>& biasStatus,
                                  const std::optional<std::string>& antiLockStatus,
                                  const std::optional<std::string>& doorStatus,
                                  const std::optional<std::string>& comuStatus);
    void loadDoorStatu(int state);
    void loadLockerInfoHeaderView();
    void addLockerWIFIButton(platform::ui::Control& sender);

    // --- Navigation.
    void backToLockList();
    void backToLockerListView();

    // --- Menus.
    void rightActionButtomClicked(platform::ui::Control& sender);
    void moreActionButtonClicked(platform::ui::Control& sender);
    void popViewSelectedAtIndex(std::int64_t row);
    void morvaneAddGatewayButtonClicked(platform::ui::Control& sender);
    void addGateway() {}
    void lkPopoverControllerDidDismissPopover(LKPopoverViewController& popover) override;
    const LKPopoverViewControllerPtr& lkPopverCtr() const;

    // --- Unlock (HFHomeViewControllerUnlock.cpp).
    // The unlock model's Bluetooth check at load: when Bluetooth cannot be used an alert says why.
    void bleAvailable();
    // Fetches and stores the current lock's pending password deletions; `finish` (may be empty)
    // runs when the request is over, told whether the service has ended the session.
    void getCurrentKeyDeleteListCommandFinish(std::function<void(bool sessionLost)> finish);
    // The unlock button: the first-unlock guide, the access window, the repeat guard, the pending
    // deletions, the open-door command, then the unlock model's opening.
    void unlockButtonClicked(platform::ui::Control& sender);
    // The screen's unlock model, made on first use with this screen as its screen.
    const std::shared_ptr<UnlockVCModel>& unlockVCModel();
    // The open-door command of the last opening.
    std::shared_ptr<KeyCMDModel> currentKeyCommandModel;

  private:
    std::shared_ptr<UnlockVCModel> unlockVCModel_;
    // From a tap until its command is handed to the model.
    bool preparingUnlock_ = false;

  public:
    // --- Latest records and messages.
    void rowHeaderButtonClicked(platform::ui::Control& sender);
    // A section's rows arrived (0 records, 1 messages); the table reloads.
    void setLatestRows(std::size_t section, std::vector<std::shared_ptr<BaseModel>> rows);
    // A section's request failed: the service's message, else "网络请求出错了", is told once a refresh,
    // so an empty section never stands for a failed request without a word.
    void latestRowsFailed(const platform::ErrorPtr& failure);

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override;
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 40; }
    double heightForHeader(platform::ui::TableView&, int) override { return 55; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;

    // --- Views (the layout's outlets).
    platform::ui::ViewPtr navBarView, unlockButtonBgView;
    platform::ui::ButtonPtr backButton, rightActionButton, unlockButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::TableViewPtr tableView;
    std::shared_ptr<HFLockerInfoHeaderView> lockerInfoHeaderView;
    std::shared_ptr<HFMorvaneInfoHeaderView> morvaneInfoHeaderView;

  protected:
    // Latest-list sections: title and rows (filled by the record feature's requests).
    struct Section {
        std::string title;
        std::optional<std::vector<std::shared_ptr<BaseModel>>> rows;
    };
    std::vector<Section> dataArray_;

  private:
    void buildViews();
    void addNavigationBarButtonItem();
    void createTableView();
    void resetConstraints();
    void addTestGesture();
    void changeFirstUsedLockerNotification();
    void resetLatestSections();
    void loadLatestLists();
    void applyLockState(const HFUserLockerModel& lock, const std::optional<std::string>& comuStatus,
                        const std::optional<std::string>& rssi, const std::optional<std::string>& power);
    void setTitleText(const std::string& text);
    void openMenu(const platform::ui::ViewPtr& anchor, const LockTabMenu::Look& look,
                  std::function<void(std::int64_t)> action);
    void goBackOnce(bool searchHomeStack);

    std::int64_t homeViewType_ = 0, lockerType_ = 0;
    std::shared_ptr<HFHomeVCModel> homeVCModel_;
    std::shared_ptr<LockTabMenu> menu_;
    std::function<void()> notificationBlock_;
    HFHomeTimeBaseHeaderViewQueue headers_{"headerView"};
    std::shared_ptr<platform::ui::RefreshHeader> refreshHeader_;
    // The record screens that fetch the latest rows, never shown; replaced at every refresh.
    std::shared_ptr<HFUnlockRecordsViewCtr> latestRecordsFetcher_;
    std::shared_ptr<HFMessageRecordsViewCtr> latestMessagesFetcher_;
    bool latestFailureTold_ = false;
    bool leaving_ = false;
};
