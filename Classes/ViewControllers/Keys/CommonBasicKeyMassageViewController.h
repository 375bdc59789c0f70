#pragma once
// "授权详情": one key holder of the current lock, opened from the key list with the holder's record:
// the lock in the holder's role colour, the holder's name (which opens the remark editor) and phone,
// and the holder's window. "取消授权" withdraws the key ("%@lock/auth.do" op_type "1"): after "删除成功"
// the key list is told and the screen closes. "下发密码" has the service issue a keypad password and
// text it to the holder ("%@pwd/edit.do" op_type "1"): after "下发密码成功" the screen closes. Each asks
// first; a refusal shows its message and keeps the screen.

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/UIKit.h"

// Posted after a key was withdrawn.
inline constexpr const char* kDelectKeyNotification = "delectKeyNotificationName";

class CommonBasicKeyMassageViewController : public BaseViewController,
                                            public platform::ui::TableViewDataSource,
                                            public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kWithdrawPath = "%@lock/auth.do";
    static constexpr const char* kPasswordPath = "%@pwd/edit.do";

    // Made by name: the holder's record is the
    // option "model", or else the options themselves.
    static std::shared_ptr<CommonBasicKeyMassageViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(CommonBasicKeyMassageViewController);
    ~CommonBasicKeyMassageViewController() override;

    // The holder; set by the opener before the screen loads.
    std::shared_ptr<MyUseringKeyDataModel> model;
    void setModel(std::shared_ptr<MyUseringKeyDataModel> holder) { model = std::move(holder); }

    platform::ui::TableViewPtr LockerDetailTableView;
    platform::ui::MaterialButtonPtr delectButton;
    // Section 0 the lock, 1 the name and phone, 2 the window.
    std::vector<CellDictionary> headArray, bottomArray, dataArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void buttonClicked(platform::ui::Control& sender) override;
    // "取消授权" after its confirmation.
    void delectAction(platform::ui::Control& sender);
    // "下发密码" after its confirmation.
    void rigthBarAction(platform::ui::Control& sender) override;

    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int section) override { return section == 1 ? 2 : 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int section) override { return section == 0 ? 0.1 : 5; }
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  private:
    void createrDelectView();
    void addData();
    void withdraw();
    void sendPassword();

    std::shared_ptr<SendKeyVCModel> sendKeyModel_;
};
