#pragma once
// The pop-up list of the older bind progress screen, shown in an XTAlertController: "选择门锁", the
// locks of the service's status reply in the order given, and "取消" / "重新搜索". An addable lock
// (state 0 or 4) is black and can be picked; an installed one (1 to 3) is light grey with "(已安装)"
// and cannot. Setting the locks sizes the table (44-point rows, at most four shown, scrolling beyond)
// and gives the pop-up's content area the view's origin and width and the table's height plus 100
// points, which the view then fills. A block that is not set is not called.
//
//   auto list = ScanedDeviceListView::create();
//   auto popUp = XTAlertController::initWithContentView(list);
//   list->setDevicesArray(devices);
//   list->setListCellClickedBlock([weak](const BleDevicePtr& lock) { ... });

#include <functional>
#include <memory>
#include <vector>

#include "Classes/Ble/BleDevice.h"
#include "Classes/Views/FormCells.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class ScanedDeviceListView : public BaseView,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "选择门锁";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSearchTitle = "重新搜索";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kRowHeight = 44;
    static constexpr int kRowsShown = 4;
    // The title and the buttons around the table.
    static constexpr double kChromeHeight = 100;

    // 280 × screen width / 320 by 250 × screen height / 568, whatever frame is asked for.
    static std::shared_ptr<ScanedDeviceListView> create();

    const std::vector<BleDevicePtr>& devicesArray() const { return devicesArray_; }
    void setDevicesArray(std::vector<BleDevicePtr> devices);

    platform::ui::LabelPtr titleLabel;
    platform::ui::TableViewPtr deviceListView;
    platform::ui::MaterialButtonPtr cancelButton, searchButton;

    void setListCellClickedBlock(std::function<void(const BleDevicePtr&)> block) {
        cellBlock_ = std::move(block);
    }
    void setCancelClickedBlock(std::function<void()> block) { cancelBlock_ = std::move(block); }
    void setEnsureCellClickedBlock(std::function<void()> block) { searchBlock_ = std::move(block); }

    void cancelButtonClicked(platform::ui::Control&);
    void searchButtonClicked(platform::ui::Control&);

    // Addable: the states 0 and 4.
    static bool isAddable(const BleDevice& device) {
        return device.lockStatus == 0 || device.lockStatus == 4;
    }

    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

  protected:
    void didCreate() override;

  private:
    void layOut(double tableHeight);

    std::vector<BleDevicePtr> devicesArray_;
    std::function<void(const BleDevicePtr&)> cellBlock_;
    std::function<void()> cancelBlock_, searchBlock_;
};
using ScanedDeviceListViewPtr = std::shared_ptr<ScanedDeviceListView>;
