#pragma once
// The older editor of the user's name ("修改姓名"): one row with the field (at most 20 UTF-16 units; a
// deletion at the end always passes, so a longer name can be shortened) and "保存". The text goes to
// "%@common/user/edit.do" as it is; after "修改姓名成功" is closed it is stored as "nickName",
// "changeNameSucessNotification" is posted and the screen goes back.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

inline constexpr const char* kChangeNameSucessNotification = "changeNameSucessNotification";

namespace older_account_screen {
// The older screens' title: their own bar ("navBar_left_back", 17-point title) when the navigation
// bar is hidden, else the navigation title and a back button with the image; the content's top.
double makeBar(BaseViewController& screen, const std::string& title);
}  // namespace older_account_screen

class ChangeNameViewController : public BaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::TextFieldDelegate {
  public:
    static constexpr std::size_t kNameMaxLength = 20;
    static constexpr double kRowHeight = 70;

    // Made by name, with the options "mobile" and "name".
    static std::shared_ptr<ChangeNameViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(ChangeNameViewController);

    void viewDidLoad() override;
    // The name is read again first and goes only while the service holds the one shown (fresh_save):
    // one changed on another phone is shown instead. Without a name given, nothing is compared.
    void saveAction(platform::ui::Control& sender);
    void send(const std::string& text, const std::string& token);
    void leftBarAction(platform::ui::Control& sender) override;
    void buttonClicked(platform::ui::Control& sender) override { leftBarAction(sender); }

    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return 20; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;

    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;

    // The name shown when the screen opened (the service's, as the opener read it), and the number.
    std::string name, mobile;
    // Whether the opener gave the name.
    bool nameShown = false;
    platform::ui::TableViewPtr tableView;
    platform::ui::TextFieldPtr nameTextField;
    platform::ui::MaterialButtonPtr saveButton;
};
