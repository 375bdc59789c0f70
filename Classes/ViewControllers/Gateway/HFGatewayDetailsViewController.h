#pragma once
// One gateway of the user, opened from the device list's gateway tab by name with {"gatewayId": its
// "node_id", "model": the list row's text values}: its number and signal, the remark, the region (on
// the region wheel) and the detail address to save, its Wi-Fi list, its hand-over and its deletion.
// The details are asked for once, untracked and without a busy indicator. The remark, region and
// address fields start with the gateway's current values, so a save sends what is shown; until the
// details have been read (a failed read, or one without the gateway's number) the save is off, so
// that empty fields and the lock's region never go onto the gateway. A save reads the details again
// first, so that what another phone changed since is shown, never sent back. A save or a delete posts
// "kBackLockerListViewNotification" and pops, once its dialog is dismissed.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Gateway/HFGatewayDetailsVCModel.h"
#include "Classes/ViewControllers/LockSettings/LockAddressEditing.h"
#include "Classes/Views/FormCells.h"
#include "Platform/UIKit/UIKit.h"

class HFGatewayDetailsViewController : public HFBaseViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate,
                                       public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kTitle = "网关详情";
    static constexpr const char* kEditPath = "%@node/edit.do";
    static constexpr const char* kNoSignalYet = "TTV_dev_list_wifi_3";
    static constexpr int kRowCount = 7;
    static constexpr int kNumberRow = 0, kRemarkRow = 1, kRegionRow = 3, kAddressRow = 4;
    static constexpr double kRowHeight = 55, kFooterHeight = 80, kIndent = 40;

    // Under "HFGatewayDetailsViewController" (options "gatewayId" and "model").
    static std::shared_ptr<HFGatewayDetailsViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFGatewayDetailsViewController);

    // The row-0 image of a details record: offline for "comu_status" "01", else the list's signal rule.
    static std::string signalImageName(const HFUserGatewayDetailsModel& details);

    const std::string& gatewayId() const { return gatewayId_; }
    const std::shared_ptr<HFUserGatewayListModel>& model() const { return model_; }
    void setGatewayId(std::string id) { gatewayId_ = std::move(id); }
    void setModel(std::shared_ptr<HFUserGatewayListModel> model) { model_ = std::move(model); }

    // --- Views.
    platform::ui::ImageViewPtr navView;
    platform::ui::ButtonPtr turnOverButton;
    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr saveView, pickerBackView;
    platform::ui::MaterialButtonPtr saveButton, sureBtnForPV;
    platform::ui::PickerViewPtr pickerView;
    platform::ui::TextFieldPtr remarkNameTextField, regionTextField, addressTextField;

    // --- State.
    std::shared_ptr<HFUserGatewayDetailsModel> dataModel;
    std::string remarkName, regionAddress;
    std::array<std::string, kRowCount> arrayIconName, arrayTitle, arrayArrowName, arrayTextFieldContent;
    // The code sent and stored, the wheel and its sheet.
    LockAddressEditing editing;

    void viewDidLoad() override;
    void getGatewayDetail();
    // The details reply: nothing changes, and the save stays off, unless its "data" has a "node_no".
    void showGatewayDetail(const service::Answer& reply);
    // The rows from the details' "data" (none without its "node_no").
    void showDetails(const nlohmann::json& data);
    // Reads the details again first and saves only while the service holds the ones shown
    // (fresh_save): a gateway changed on another phone is shown instead.
    void saveAction(platform::ui::Control& sender);
    // The save's request, from what the rows show.
    void sendEdit();
    void deleteGateway();
    void turnGatewayOver(platform::ui::Control& sender);
    void buttonClicked(platform::ui::Control& sender) override;

    void showMyPicker();
    void hideMyPicker() { editing.hideSheet(); }
    void sureActForPV(platform::ui::Control& sender);
    void touchesBegan(const platform::ui::Touches& touches) override;

    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return kRowCount; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

  private:
    void createTableView();
    void createButton();
    void makeSheet();
    void addData();
    void showDeletePopUp();

    std::string gatewayId_;
    std::shared_ptr<HFUserGatewayListModel> model_;
    std::shared_ptr<HFGatewayDetailsVCModel> vcModel_;
    // One field per row, kept across reloads so what the user typed stays.
    std::array<platform::ui::TextFieldPtr, kRowCount> fields_;
};
