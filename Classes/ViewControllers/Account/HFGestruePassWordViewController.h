#pragma once
// The gesture password settings: a switch that sets or removes the pattern, a row that changes it
// and, on the newer screen, a row for a forgotten pattern, which checks the login password with the
// server before a new pattern may be drawn. The drawing and checking is the gesture screen's
// (CLLockVC); these screens read only whether a pattern is set, each time they show.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/TableView.h"

class HFGestruePassWordViewController : public HFBaseViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kLoginPath = "%@common/user/login";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(HFGestruePassWordViewController);

    // The screen's own bar: pops it, or dismisses it when it was presented.
    void leftButtonClicked(platform::ui::Control&);
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control& sender) override { leftButtonClicked(sender); }
    void createSwitch();
    void createTableView();
    // Rebuilds the rows and the switch from the stored state.
    void addData();
    void switchAction(platform::ui::Control&);
    // Asks for the login password, checks it with the server, then lets a new pattern be drawn.
    void forgetPassWod();

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 0.5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr gestruePassWordTableView;
    platform::ui::ViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    std::vector<nlohmann::json> dataArray;
    platform::ui::SwitchPtr gestrueSwitch;

  private:
    void loginReply(const service::Answer& reply);
};

// The older settings screen for the same job, without the forgotten-pattern row; nothing opens it.
class GestureViewController : public BaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(GestureViewController);
    // The own bar's back button.
    void buttonClicked(platform::ui::Control&) override;
    void switchAction(platform::ui::Control&);
    void reloadList();

    int numberOfSections(platform::ui::TableView&) override;
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 60; }
    double heightForHeader(platform::ui::TableView&, int) override { return 5; }
    double heightForFooter(platform::ui::TableView&, int) override { return 5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr tableView;
    platform::ui::SwitchPtr gestrueSwitch;
};
