#pragma once
// What the Wi-Fi lists of the devices with a Wi-Fi module share (a gateway's; a lock's own and the
// tester's twin derive from it too): "WiFi设置", the networks the device sees, one row each with its
// signal icon and "已连接" on the connected one, read on opening, on a pull and from the header's
// button. A tap on another network asks for its password (HFLockerSettingWIFIView) and sets it; a
// good set marks that network alone, moves it to the top and shows the top. The lists give the
// device, its model and the two operations; the model reports every outcome in its own dialog.
//
// A read that brings no network leaves the list empty on screen too. Leaving the screen ends the
// model's operation and keeps the link; the model closes it when it goes with the screen.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Ble/WIFISetupVCModel.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingWIFIView.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/TableView.h"

class XTAlertController;

class HFWIFIListBaseViewCtr : public HFBaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "WiFi设置";
    static constexpr const char* kCellIdentifier = "menebersCell";
    static constexpr const char* kConnectedText = "已连接";
    static constexpr const char* kNoDevice = "数据异常";
    static constexpr const char* kRowHeadImage = "HF_add_lock_WIFI_setting_red_point";
    static constexpr const char* kRestartTitle = "重新搜索";
    static constexpr double kRowHeight = 55;
    static constexpr double kHeaderHeight = 150;

    // One network: its row texts ("userLabelText", "headImg", "arrowImg", "detailLabelText") and the
    // network itself.
    struct WIFIRow {
        CellDictionary dictionary;
        WIFIItem network;
    };

    ~HFWIFIListBaseViewCtr() override;

    std::vector<WIFIRow> dataArray;
    // The password pop-up of the last tap and the controller showing it (none once dismissed).
    HFLockerSettingWIFIViewPtr settingWifiView;
    std::shared_ptr<XTAlertController> alertController;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The signal icon of an `INDOCATOR` value.
    static std::string getINDOCATORImageName(long indicator);
    // The integer value of an `INDOCATOR` text; 0 when it is not a number.
    static long indicatorValue(const std::string& text);
    static WIFIRow rowFor(const WIFIItem& network);

    // Reads the networks again (the refresh header's action).
    void refreshData();
    void restartSearchButtonCLicked(platform::ui::Control&);
    // The password pop-up for the row, unless its network is the connected one.
    void showSettingWifiView(const WIFIRow& row);
    void resetWIFIItemConnectedStatus();
    void leftBarButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }

    // --- Table.
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override { return headerView; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.5; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView&) override;

    // --- Views.
    platform::ui::ImageViewPtr navBarView;
    platform::ui::TableViewPtr wifiTableView;
    platform::ui::ViewPtr headerView;
    platform::ui::ImageViewPtr headerTopImg, headerIconImg, headerBottomImg;
    platform::ui::LabelPtr headerLabel;
    platform::ui::ButtonPtr restartSearchButton;

  protected:
    // --- What each list gives.
    virtual WIFISetupVCModel& wifiModel() = 0;
    // The device to read; false shows "数据异常" and goes back.
    virtual bool hasDevice() = 0;
    virtual void fetchNetworks(WIFISetupVCModel::ListFinish finish) = 0;
    virtual void setNetwork(const WIFIItem& network, const std::string& password,
                            WIFISetupVCModel::FinishHandle finish) = 0;
    virtual std::string headerText() const = 0;

  private:
    void createViews();
    void setUpRefresh();
    void showNetworks(const platform::Result<std::vector<WIFIItem>>& list);
    void startSet(const WIFIRow& row, const std::string& password);
    void setFinished(const WIFIRow& row, bool success);
    void dismissPasswordView();
};
