#pragma once
// The user help of the newer lock settings: a row that opens the help page (the Bluetooth-only
// locks' own when `isMorvane`), and a contact block that calls the customer service or copies the
// service account's name. Actions send usage events by the current lock's kind ("lock_kind").

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class HFUserHelpViewController : public HFBaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "使用帮助";
    static constexpr const char* kCopied = "复制成功!";
    static constexpr const char* kCallPrompt = "确定拨打客服电话：";
    // The settings that name the deployment's customer-service number and service account, and the
    // values used when they are not set (fictional ones).
    static constexpr const char* kPhoneSetting = "customerServicePhone";
    static constexpr const char* kAccountSetting = "serviceAccountName";
    static constexpr const char* kDefaultPhone = "400-000-0000";
    static constexpr const char* kDefaultAccount = "岚启示例服务号";
    static std::string customerServicePhone();
    static std::string serviceAccountName();

    // Made by name, with the option "isMorvane".
    static std::shared_ptr<HFUserHelpViewController> fromOptions(const nlohmann::json& options);

    LOCKAPP_SCREEN(HFUserHelpViewController);
    void viewDidLoad() override;
    void resetSubViews();
    void addData();

    void phoneCallButtonClicked(platform::ui::Control& sender);
    void weichatCopyButton(platform::ui::Control& sender);
    // All pop the screen.
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    int numberOfSections(platform::ui::TableView&) override { return 2; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath indexPath) override;
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    // The help row opens its page; a tap on the contact block (outside its buttons) only deselects.
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    bool isMorvane = false;
    std::vector<nlohmann::json> dataArray;
    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr userHelpContentBgView, phoneCallHelpBgView, weichatHelpeBgView;
    platform::ui::LabelPtr phoneCallDesLabel, phoneCallLabel, weiChatDesLabel, weiChatLabel;
    platform::ui::MaterialButtonPtr phoneCallButton, weichatCopyButtonView;
    platform::ui::ViewPtr userHelpBgViewTopSeparaterLine, bottomSeparaterLine, weiChatBottomSeparaterLine;
    platform::ui::ImageViewPtr navBarView;

  private:
    // The event of the action for the current lock's kind: [0] for kind "2", [1] for kind "1".
    static void sendEvent(const char* kindTwo, const char* kindOne);
    void makeContactBlock();
};
