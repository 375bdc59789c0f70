// The side drawer through the driver against the lock service emulator in process: the layout the
// login screen enters, the menu's rows with their usage events and centres, the unlisted tester's
// row, the personal-centre path, the profile at the top with its reply codes and notifications, and
// the drawer cases of the feedback and help screens.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/CustomDrawerToggleVC.h"
#include "Classes/ViewControllers/Account/FeedbackViewController.h"
#include "Classes/ViewControllers/Account/HelpViewController.h"
#include "Classes/ViewControllers/Home/HomeScreens.h"
#include "Classes/ViewControllers/Home/MainViewController.h"
#include "Classes/ViewControllers/Test/BLTCMainListTestViewCtr.h"
#include "Classes/ViewControllers/Test/TestScreens.h"
#include "Platform/Services/StatisticsClient.h"
#include "Platform/UIKit/DrawerController.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"

namespace {

using namespace platform::ui;
using account_test::AccountFormTest;
constexpr const char* kDrawerPassword = account_test::kPassword;

// Requests to this path are counted, held back and given a chosen reply in the cases below.
constexpr const char* kDrawerProfilePath = "common/user/view.do";

// SetUp leaves the login screen on top with a session stored, and the drawer is not entered yet. A
// case can therefore still change the stored keys or the registered makers before the menu first
// reads them. Until enterDrawer() has run, drawer, menu and firstCentre are null.
class DrawerMenuTest : public AccountFormTest {
  protected:
    void SetUp() override {
        AccountFormTest::SetUp();
        // Screens are made by their class names through ScreenMakers, so the makers have to be
        // registered before enterDrawer() builds the layout and before a row asks for its screen.
        registerHomeScreens();
        registerTestScreens();
        ScreenMakers::registerScreens<CustomDrawerToggleVC>();
        ScreenMakers::registerScreens<FeedbackViewController>();
        ScreenMakers::registerScreens<HelpViewController>();
        token = testing_support::storeSignIn(service, account_test::kMobile, "1", kDrawerPassword);
    }
    // Enters the drawer layout from the login screen, as no screen of the application does.
    void enterDrawer() {
        auto login = std::dynamic_pointer_cast<BaseViewController>(nav->topViewController());
        ASSERT_TRUE(login);
        login->enterMainView();
        ui.settle();
        drawer = std::dynamic_pointer_cast<DrawerController>(nav->topViewController());
        ASSERT_TRUE(drawer) << ui.dump();
        menu = std::dynamic_pointer_cast<CustomDrawerToggleVC>(drawer->leftDrawerViewController());
        ASSERT_TRUE(menu);
        // Kept so that a case can tell the very centre the layout began with from a new one of the
        // same kind.
        firstCentre = drawer->centerViewController();
    }
    // Settles after the animated opening, so the rows can be tapped and openSide() read as soon as
    // this returns.
    void openDrawer() {
        drawer->openDrawer(DrawerSide::Left, true);
        ui.settle();
    }
    // With both profile keys stored the menu asks the service nothing.
    void openWithStoredProfile(const std::string& nickName, const std::string& headImage) {
        // The two keys have to be stored before enterDrawer(), since the menu decides by them
        // whether to ask for the profile.
        SaveUserDataHelp::saveUserMessage(nickName, "nickName");
        SaveUserDataHelp::saveUserMessage(headImage, "userHeadImg");
        enterDrawer();
        openDrawer();
        // Callers can rely on the count starting from zero here: a later count of 1 is one request
        // made by the case itself.
        EXPECT_EQ(count(kDrawerProfilePath), 0);
    }
    // The screen at the root of the centre's navigation controller.
    template <class T>
    std::shared_ptr<T> centreRoot() {
        // Gives null both when the centre is no navigation controller and when its root is of
        // another type, so one EXPECT_TRUE on the result checks the two together.
        auto centre = std::dynamic_pointer_cast<NavigationController>(drawer->centerViewController());
        return centre ? std::dynamic_pointer_cast<T>(centre->viewControllers().front()) : nullptr;
    }
    // False also means that the centre is no navigation controller. A case that expects a visible
    // bar therefore checks centreRoot() first, which fails in that event.
    bool centreBarHidden() {
        auto centre = std::dynamic_pointer_cast<NavigationController>(drawer->centerViewController());
        return centre && centre->isNavigationBarHidden();
    }
    // The client's list is shared and keeps growing, so seenEvents marks how far it has been read.
    // With 5 seen and 7 in the list, the last two are returned and the mark moves to 7. A call
    // whose result is dropped just moves the mark.
    std::vector<std::string> newEvents() {
        const auto all = platform::StatisticsClient::shared().eventIds();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seenEvents), all.end());
        seenEvents = all.size();
        return fresh;
    }
    // The events of the list, in their order, among the new ones.
    std::vector<std::string> newEventsAmong(const std::vector<std::string>& wanted) {
        // The result follows the order in which the events were recorded, not that of the wanted
        // list, and repeats stay in. New events 020501, 010801, 020201 filtered by {020501,
        // 020601, 020201} give {020501, 020201}. Events left out here are used up as well, because
        // newEvents() has moved the mark past them.
        std::vector<std::string> out;
        for (const auto& e : newEvents())
            if (std::find(wanted.begin(), wanted.end(), e) != wanted.end()) out.push_back(e);
        return out;
    }

    std::string token;
    std::shared_ptr<DrawerController> drawer;
    std::shared_ptr<CustomDrawerToggleVC> menu;
    ViewControllerPtr firstCentre;
    // Length of the client's event list at the last newEvents() call; the next call starts at this
    // index.
    std::size_t seenEvents = 0;
};

TEST_F(DrawerMenuTest, TheLayoutHoldsTheOlderHomeListAndTheMenu) {
    enterDrawer();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The taps below depend on this width: what lies to the right of x 256 belongs to the centre
    // while the drawer is open.
    EXPECT_DOUBLE_EQ(drawer->maximumLeftDrawerWidth, 256);
    EXPECT_EQ(drawer->openDrawerGestureMask, 30u);
    EXPECT_EQ(drawer->closeDrawerGestureMask, 254u);
    EXPECT_TRUE(centreRoot<MainViewController>());
    EXPECT_EQ(menu->centerNavigationController, firstCentre);
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);

    // The older list's drawer button opens and closes the drawer.
    ASSERT_TRUE(ui.tap("drawerButton")) << ui.error();
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
    EXPECT_TRUE(ui.exists("演示用户")) << ui.dump();
    for (const char* row : {"门锁", "意见反馈", "帮助", "设置"}) EXPECT_TRUE(ui.exists(row)) << row;
    // The tester's row is not among these four, which is why its own case calls the model instead
    // of picking a row.
    EXPECT_EQ(menu->tableView->numberOfRows(0), 4);
    // A tap on the slid-away centre closes it again.
    ASSERT_TRUE(ui.tapAt({300, 300})) << ui.error();
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    // So does a swipe to the right open it.
    ASSERT_TRUE(ui.swipe(drawer->view(), "right")) << ui.error();
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
}

TEST_F(DrawerMenuTest, RowsPutTheirScreensIntoTheCentreWithTheirEvents) {
    enterDrawer();
    // Drops what was recorded on the way into the drawer, so the first check sees the row's events
    // alone.
    newEvents();
    openDrawer();
    ASSERT_TRUE(ui.pickRow("意见反馈")) << ui.error();
    // The filter holds the events of both the feedback and the help row, so a row that recorded
    // the other's event would fail here. The row's own event comes before 020201.
    EXPECT_EQ(newEventsAmong({"020501", "020601", "020201"}), (std::vector<std::string>{"020501", "020201"}));
    EXPECT_TRUE(centreRoot<FeedbackViewController>());
    EXPECT_TRUE(centreBarHidden());
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    EXPECT_TRUE(ui.exists("用户反馈")) << ui.dump();
    // Inside the drawer the feedback screen's close button toggles the drawer.
    ASSERT_TRUE(ui.tap("closeButton")) << ui.error();
    // The pick had closed the drawer, so the toggle opens it, and the next row can be picked
    // without openDrawer().
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);

    ASSERT_TRUE(ui.pickRow("帮助")) << ui.error();
    EXPECT_EQ(newEventsAmong({"020501", "020601", "020201"}), (std::vector<std::string>{"020601", "020201"}));
    EXPECT_TRUE(centreRoot<HelpViewController>());
    EXPECT_TRUE(centreBarHidden());
    EXPECT_TRUE(ui.dump().find("[drawerButton]") != std::string::npos) << ui.dump();
    // Tapped by place and not by name, so the button has to cover the point (27, 42).
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);

    ASSERT_TRUE(ui.pickRow("门锁")) << ui.error();
    EXPECT_EQ(newEventsAmong({"020501", "020601", "020201"}), std::vector<std::string>{"020201"});
    // The same controller comes back, not a new one: the menu kept it in
    // centerNavigationController while the feedback and help screens took its place.
    EXPECT_EQ(drawer->centerViewController(), firstCentre);
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
}

// The older home list's place, which leaves its navigation bar as it finds it.
class OlderHomeProbe : public BaseViewController {
  public:
    // Answers with the name it is registered under below, as the real list would.
    std::string className() const override { return "MainViewController"; }
};

TEST_F(DrawerMenuTest, TheUnlistedRowAndTheLockRowWithoutAStoredCentre) {
    // Registered after SetUp, so it takes the place of the maker that registerHomeScreens() gave
    // for this name.
    ScreenMakers::registerMaker(
        "MainViewController", [](const nlohmann::json&) { return ViewController::create<OlderHomeProbe>(); });
    enterDrawer();
    openDrawer();
    // The row is not listed in the table, so the selection goes straight to the model with section
    // 0 and the tester's row number.
    menu->drawerVCModel->customDrawerViewController(*menu, {0, CustomDrawerVCModel::kTesterRow});
    ui.settle();
    EXPECT_TRUE(centreRoot<BLTCMainListTestViewCtr>());
    EXPECT_TRUE(centreBarHidden());
    // The tester's list's drawer button toggles the drawer.
    drawer->closeDrawer(false);
    // The drawer was closed just above, so Left can come only from this tap.
    ASSERT_TRUE(ui.tap("drawerButton")) << ui.error();
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);

    // Without the stored centre the lock row has to make a new home list in a new navigation
    // controller, hence a centre that differs from firstCentre.
    menu->centerNavigationController.reset();
    ASSERT_TRUE(ui.pickRow("门锁")) << ui.error();
    EXPECT_TRUE(centreRoot<OlderHomeProbe>());
    EXPECT_NE(drawer->centerViewController(), firstCentre);
    // The probe does not touch its bar, so the hidden bar is the lock row's doing. The
    // personal-centre path below ends with the same probe and a visible bar, which tells the two
    // paths apart.
    EXPECT_TRUE(centreBarHidden());

    // The personal-centre path makes a new home list whose bar shows.
    newEvents();
    openDrawer();
    ASSERT_TRUE(ui.tap("headImageEditButton")) << ui.error();
    ui.settle();
    EXPECT_EQ(newEventsAmong({"050101", "020201"}), (std::vector<std::string>{"050101", "020201"}));
    EXPECT_TRUE(centreRoot<OlderHomeProbe>());
    EXPECT_FALSE(centreBarHidden());
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
}

TEST_F(DrawerMenuTest, AStoredProfileSendsNothingAndAMissingOneIsFetchedBehindTheBusyIndicator) {
    openWithStoredProfile("小明", "");
    EXPECT_EQ(menu->accountTitleLabel->text(), "小明");

    // One missing key of the two is enough for a request; the nickname is still stored.
    SaveUserDataHelp::removeUser("userHeadImg");
    // The reply has to be held before the new menu loads, or the busy indicator could be gone
    // before it is looked for.
    hold(kDrawerProfilePath);
    drawer->closeDrawer(false);
    // This is a new menu, while the member menu still points to the old one. The checks below
    // therefore go through the driver and the store.
    drawer->setLeftDrawerViewController(ScreenMakers::make("CustomDrawerToggleVC"));
    openDrawer();
    EXPECT_EQ(count(kDrawerProfilePath), 1);
    EXPECT_TRUE(ui.exists("<busy>")) << ui.dump();
    release(kDrawerProfilePath);
    ui.settle();
    EXPECT_FALSE(ui.exists("<busy>")) << ui.dump();
    EXPECT_TRUE(ui.exists("演示用户")) << ui.dump();
    // The reply overwrites the stored name 小明, although only the head image was missing.
    EXPECT_EQ(SaveUserDataHelp::readUserText("nickName"), "演示用户");
}

// The profile reply's codes: (code, event, the session kept, a sign-in sent).
TEST_F(DrawerMenuTest, TheProfileRepliesCodesRecordTheirEventsAndKeepOrDropTheSession) {
    // The event has to be among those recorded, and others may come with it. signsIn tells whether
    // the count of sign-in requests grew during the round.
    struct Case {
        const char* code;
        const char* event;
        bool sessionKept;
        bool signsIn;
    };
    // KX4100 keeps the token and signs in again, KX4101 drops the token and sends no sign-in, and
    // KX5555 is the one row with 010803.
    const Case cases[] = {
        {"KX1003", "010802", true, false}, {"KX1004", "010802", true, false},
        {"KX1001", "010802", true, false}, {"KX9999", "010802", true, false},
        {"KX4100", "010802", true, true},  {"KX4101", "010802", false, false},
        {"KX5555", "010803", true, false},
    };
    enterDrawer();
    openDrawer();
    for (const auto& c : cases) {
        // The rounds share one menu and one store, so the session is put back at the start of
        // each. Otherwise the token dropped by KX4101 would be missing in the KX5555 round, which
        // expects it kept.
        testing_support::storeSignIn(service, account_test::kMobile, "1", kDrawerPassword);
        SaveUserDataHelp::saveUserMessage(account_test::kMobile, "iphoneNumber");
        SaveUserDataHelp::saveUserMessage(kDrawerPassword, "password");
        const auto signIns = count("common/user/login");
        newEvents();
        // The reply is set before the request that it is meant for.
        service.setNextReply(kDrawerProfilePath, c.code, "失败");
        menu->requestUserInfo();
        ui.settle();
        // Alerts left open would lie over the next round. The loop also ends when a press fails,
        // so it cannot run forever on an alert without this button.
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        const auto events = newEvents();
        EXPECT_NE(std::find(events.begin(), events.end(), c.event), events.end()) << c.code;
        EXPECT_EQ(SaveUserDataHelp::readUserText("token").has_value(), c.sessionKept) << c.code;
        EXPECT_EQ(count("common/user/login") > signIns, c.signsIn) << c.code;
    }
}

TEST_F(DrawerMenuTest, AProfileWithoutAHeadImageRemovesTheStoredOneAndTheNotificationsRefetch) {
    openWithStoredProfile("旧名字", "https://img.example.com/a.png");
    newEvents();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both keys are stored, so opening the menu asked nothing; the notification fetches regardless
    // of them.
    center.post(CustomDrawerToggleVC::kChangeNameNotification);
    ui.settle();
    EXPECT_EQ(count(kDrawerProfilePath), 1);
    EXPECT_EQ(menu->accountTitleLabel->text(), "演示用户");
    EXPECT_FALSE(SaveUserDataHelp::readUserText("userHeadImg").has_value());
    EXPECT_EQ(menu->accountHeadImageView->image->name(), CustomDrawerToggleVC::kPlaceholderImage);
    ASSERT_TRUE(menu->currentLoginUser);
    EXPECT_EQ(menu->currentLoginUser->name, "演示用户");
    const auto events = newEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "010801"), events.end());

    center.post(CustomDrawerToggleVC::kChangeHeadImgNotification);
    ui.settle();
    // The count runs on from the first notification, so 2 means one more request.
    EXPECT_EQ(count(kDrawerProfilePath), 2);
}

TEST_F(DrawerMenuTest, WithoutASessionNoProfileIsAsked) {
    // Just the nickname is stored, and a missing head image would lead to a request if there were
    // a session. The zero below is thus due to the missing token.
    SaveUserDataHelp::removeUser("token");
    SaveUserDataHelp::saveUserMessage("小明", "nickName");
    enterDrawer();
    openDrawer();
    EXPECT_EQ(count(kDrawerProfilePath), 0);
    EXPECT_EQ(menu->accountTitleLabel->text(), "小明");
    EXPECT_FALSE(ui.exists("<busy>"));
}

}  // namespace
