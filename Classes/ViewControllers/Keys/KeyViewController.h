#pragma once
// "管理", the key tab of the older tab screen (only for a user who may authorise others): the people
// who hold a key to the current lock, apart from its owner and the user himself, each with name, role
// and days left. A row opens the holder's details over the tab screen; "添加新用户" opens the send-key
// screen in its authorising mode. A withdrawn key, a sent key and a renamed user reload the list.

#include <memory>
#include <vector>

#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/ViewControllers/Keys/KeyListViewController.h"
#include "Classes/ViewControllers/Keys/MyUseringKeyVCModel.h"
#include "Platform/UIKit/MaterialControls.h"

// Observed, though no screen posts it.
inline constexpr const char* kChangeUserNickNameSuccessNotification =
    "ChangeUserNickNameSuccessNotificationName";

class KeyViewController : public KeyListViewController {
  public:
    static constexpr double kSectionHeaderHeight = 10;
    static constexpr const char* kSendKeyEvent = "040501";
    LOCKAPP_SCREEN(KeyViewController);

    platform::ui::TableViewPtr keyTableView;
    std::shared_ptr<MyUseringKeyVCModel> useingKeyModel;
    std::vector<std::shared_ptr<MyUseringKeyDataModel>> dataArray;
    platform::ui::MaterialButtonPtr sendKeyButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Pops the tab screen.
    void buttonClicked(platform::ui::Control& sender) override;
    // Nothing without a stored lock id and session.
    void loadData() override;
    void sendAction(platform::ui::Control& sender);
    // The three notifications each start a refresh.
    void delectKey() { beginRefreshing(); }
    void sendKey() { beginRefreshing(); }
    void changeUserNickName() { beginRefreshing(); }

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int) override { return kSectionHeaderHeight; }
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
};
