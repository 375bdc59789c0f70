// The add-member screen of a lock of kind "1" through the driver, against the lock service emulator
// in process, on the virtual clock (2026-01-01 08:00 in Shanghai, the phone's zone here).

#include <gtest/gtest.h>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/HFBleAddMembersViewController.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/AddressBook.h"
#include "Platform/Services/StatisticsClient.h"
#include "tests/support/ServiceScreenTest.h"

namespace {

using namespace platform::ui;
using lockservice::Json;

constexpr const char* kMemberGrant = "lock/auth.do";

// Signs in the owner of lock 3 and registers one more account, whose number the grants use. SetUp
// does not open the screen: each test calls `open` itself, because the window is filled from the
// clock and the phone's zone at that moment, and some tests change these first.
class AddMemberScreenTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        signInOwnerOfLock3(
            {{{"user_id", "15"}, {"account", "13900139005"}, {"name", "孙七"}, {"mobile", "13900139005"}}});
        // `open` builds the screen by its class name, which works only once the class is
        // registered here.
        ScreenMakers::registerScreens<HFBleAddMembersViewController>();
    }
    // Lets go of the fixture's own references to the screens before the base class clears up, so
    // that these do not keep them alive past it.
    void TearDown() override {
        nav.reset();
        screen.reset();
        ServiceScreenTest::TearDown();
    }
    // The screen pushed over a screen of the lock's tabs, as the members tab pushes it.
    void open() {
        nav = HFBaseNavigationController::create(ViewController::create<HFBaseViewController>());
        nav->setNavigationBarHidden(true);
        show(nav);
        auto made = ScreenMakers::make("HFBleAddMembersViewController");
        screen = std::dynamic_pointer_cast<HFBleAddMembersViewController>(made);
        ASSERT_TRUE(screen);
        nav->push(screen, true);
        ui.settle();
    }
    // The four window buttons: begin date and time, end date and time.
    std::vector<std::string> window() const {
        return {screen->beginDateBtn->currentTitle(), screen->beginTimeBtn->currentTitle(),
                screen->endDateBtn->currentTitle(), screen->endTimeBtn->currentTitle()};
    }
    // Collects the title of every selected preset in button order. Comparing with a list of one
    // therefore also proves that the other four are off, and an empty list means that none is
    // chosen.
    std::vector<std::string> selectedPresets() const {
        std::vector<std::string> out;
        for (const auto& b : {screen->customPeriodBtn, screen->oneDayBtn, screen->oneWeekBtn,
                              screen->oneMonthBtn, screen->oneYearBtn})
            if (b->isSelected()) out.push_back(b->currentTitle());
        return out;
    }
    // Types through the driver as a user would, unlike the empty-input test, which sets the texts
    // directly.
    void fill(const std::string& phone, const std::string& remark) {
        ASSERT_TRUE(ui.type("phoneField", phone)) << ui.error();
        ASSERT_TRUE(ui.type("remarkNameField", remark)) << ui.error();
    }

    std::shared_ptr<HFBaseNavigationController> nav;
    std::shared_ptr<HFBleAddMembersViewController> screen;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(AddMemberScreenTest, OpensWithOneWeekFromNowWithoutSeconds) {
    // Opens the screen at 08:00:42.5, so that the cleared seconds can be seen: both ends must read
    // 08:00:00.
    runFor(42.5);
    open();
    EXPECT_EQ(selectedPresets(), Texts{"一周"});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:00", "2026-01-08", "08:00"}));
    EXPECT_EQ(screen->start(), "2026-01-01 08:00:00");
    EXPECT_EQ(screen->end(), "2026-01-08 08:00:00");
    EXPECT_FALSE(screen->permitSwitch->isOn());
    const auto dump = ui.dump();
    for (const char* text :
         {"添加用户", "[一周 (selected)]", "[一天]", "[自定义]", "switch permitSwitch off", "[添加]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(screen->tableView->tableHeaderView()->frame().height(), 471);
    EXPECT_EQ(screen->periodView->frame().y(), 114);
    EXPECT_EQ(screen->permitView->frame().y(), 321);
}

TEST_F(AddMemberScreenTest, APresetTogglesAndAlwaysRefillsFromNow) {
    open();
    // The clock now stands at about 08:01:30, which shows as 08:01. The window must move on from
    // the 08:00 it had at opening.
    runFor(90);
    ASSERT_TRUE(ui.tap("一天")) << ui.error();
    EXPECT_EQ(selectedPresets(), Texts{"一天"});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:01", "2026-01-02", "08:01"}));
    runFor(60);
    // The second tap switches the preset off, yet still rewrites the window: a minute later it
    // begins at 08:02 and ends a day after that.
    ASSERT_TRUE(ui.tap("一天")) << ui.error();
    EXPECT_EQ(selectedPresets(), Texts{});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:02", "2026-01-02", "08:02"}));

    // A month and a year are calendar steps, not fixed numbers of days: 1 January leads to 1
    // February and to 1 January of the next year.
    ASSERT_TRUE(ui.tap("一月")) << ui.error();
    EXPECT_EQ(window()[2], "2026-02-01");
    ASSERT_TRUE(ui.tap("一年")) << ui.error();
    EXPECT_EQ(selectedPresets(), Texts{"一年"});
    EXPECT_EQ(window()[2], "2027-01-01");
    // Custom: the user's own end with its seconds cleared, else a thousand years on.
    ASSERT_TRUE(ui.tap("自定义")) << ui.error();
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:02", "3026-01-01", "08:02"}));
    SaveUserDataHelp::saveUserMessage("1767412859999", "lockerEndTime");  // 2026-01-03 12:00:59.999
    // The saved end is read at the tap, so a value stored after the screen opened counts. Its
    // 59.999 seconds are cut, not rounded up, which gives 12:00 and not 12:01.
    ASSERT_TRUE(ui.tap("自定义")) << ui.error();
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:02", "2026-01-03", "12:00"}));
}

TEST_F(AddMemberScreenTest, ThePickerStartsAtItsEndWritesAtEveryTurnAndClearsThePresets) {
    open();
    ASSERT_TRUE(ui.tap("endDateBtn")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker 2026-01-08"), std::string::npos) << ui.dump();
    // The button changes as soon as the wheel turns, before any confirmation, and the week preset
    // goes off because the window no longer matches it.
    ASSERT_TRUE(ui.choose("2026-01-20")) << ui.error();
    EXPECT_EQ(selectedPresets(), Texts{});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:00", "2026-01-20", "08:00"}));
    // A cancel keeps what the wheel wrote.
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(0.5);  // the sheet slides away
    EXPECT_EQ(window()[2], "2026-01-20");

    // Brings back a selected preset and the end of 8 January, so that the next pick has a preset
    // to clear and the 20 January written above is gone.
    ASSERT_TRUE(ui.tap("一周")) << ui.error();
    ASSERT_TRUE(ui.tap("beginTimeBtn")) << ui.error();
    ASSERT_NE(ui.dump().find("date picker 08:00"), std::string::npos) << ui.dump();
    // Only the begin time changes. The end stays at 8 January 08:00 and is not shifted to keep the
    // window a week long.
    ASSERT_TRUE(ui.choose("21:37")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    EXPECT_EQ(selectedPresets(), Texts{});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "21:37", "2026-01-08", "08:00"}));
    EXPECT_EQ(screen->start(), "2026-01-01 21:37:00");
    // Starting to type closes the picker.
    ASSERT_TRUE(ui.tap("beginDateBtn")) << ui.error();
    // Makes sure the picker is really open, since otherwise the closing check below would pass
    // without proving anything.
    ASSERT_TRUE(screen->datePickerView->isShow());
    screen->phoneField->becomeFirstResponder();
    ui.wait(0.5);
    EXPECT_FALSE(screen->datePickerView->isShow());
}

TEST_F(AddMemberScreenTest, APickedContactFillsBothFields) {
    platform::AddressBook::shared().addPerson({0, "王五", {{1, "手机", "+86 139-0013-9003"}}, std::nullopt});
    open();
    // Both fields hold text before the pick, which shows that a contact replaces what was typed
    // and is not added to it.
    fill("138", "老王");
    ASSERT_TRUE(ui.tap("通讯录")) << ui.error();
    ASSERT_TRUE(runUntil([&] { return screen->presentedViewController() != nullptr; }, 5)) << ui.dump();
    ui.settle();
    // Picking takes two steps, first the person and then one of that person's numbers, even when
    // there is only one.
    ASSERT_TRUE(ui.pickRow("王五")) << ui.dump();
    ASSERT_TRUE(ui.pickRow("手机 +86 139-0013-9003")) << ui.dump();
    ui.settle();
    // The country code, the space and the hyphens are dropped from "+86 139-0013-9003".
    EXPECT_EQ(screen->phoneField->text(), "13900139003");
    EXPECT_EQ(screen->remarkNameField->text(), "王五");
}

TEST_F(AddMemberScreenTest, EmptyInputsAndMissingSessionValuesStopTheGrantInOrder) {
    open();
    struct Case {
        std::string phone, remark;
        const char* removed;
        const char* message;
    };
    // The phone is checked before the remark: with both empty, the phone message shows. A missing
    // session value gives that same phone message even though the number is filled in, so the
    // message alone does not tell which input was missing.
    for (const Case& c : std::vector<Case>{{"", "", nullptr, "请输入有效的手机号码"},
                                           {"", "孙七", nullptr, "请输入有效的手机号码"},
                                           {"139", "", nullptr, "请输入用户名称"},
                                           {"139", "孙七", "lock_id", "请输入有效的手机号码"},
                                           {"139", "孙七", "uniqueIdentification", "请输入有效的手机号码"},
                                           {"139", "孙七", "token", "请输入有效的手机号码"},
                                           {"139", "孙七", "userId", "请输入有效的手机号码"}}) {
        // The value is read before it is blanked and restored after the alert, so that each row
        // lacks only what it names.
        const auto kept = c.removed ? SaveUserDataHelp::readUserText(c.removed) : std::nullopt;
        if (c.removed) SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), c.removed);
        screen->phoneField->setText(c.phone);
        screen->remarkNameField->setText(c.remark);
        ASSERT_TRUE(ui.tap("添加")) << ui.error();
        // Several rows share one message, so the failure text adds the inputs and the blanked key.
        EXPECT_EQ(ui.alertText(), alert(c.message))
            << c.phone << "/" << c.remark << "/" << (c.removed ? c.removed : "");
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        if (c.removed) SaveUserDataHelp::saveUserMessage(kept, c.removed);
    }
    // No request of any kind went out, not just no grant.
    EXPECT_TRUE(paths.empty());
}

TEST_F(AddMemberScreenTest, AGrantSendsWholeMinutesThenTellsTheTabAndCloses) {
    // Starts off the whole minute, so the start sent below, exactly 08:00:00.000, shows that the
    // seconds are cleared in the request too.
    runFor(42.5);
    open();
    fill("13900139005", "小孙");
    ASSERT_TRUE(ui.tap("permitSwitch")) << ui.error();
    EXPECT_EQ(platform::StatisticsClient::shared().eventIds(), Texts{"060308"});
    int told = 0;
    // The integer is never read. It only serves as the observer object, while the callback counts
    // in `told`.
    auto observer = std::make_shared<int>();
    platform::NotificationCenter::defaultCenter().addObserver(observer, kBackMemberManagerViewNotification,
                                                              [&](const platform::Notification&) { ++told; });

    // Holds back the service's answer, so the screen can be examined while the request is still
    // under way.
    hold(kMemberGrant);
    ASSERT_TRUE(ui.tap("添加")) << ui.error();
    ASSERT_EQ(held[kMemberGrant].size(), 1u);
    // The busy indicator covers the screen: a second tap reaches nothing.
    EXPECT_FALSE(ui.tap("添加"));
    // The whole form is compared, so a missing or an extra field fails as well. The two times are
    // 604800000 milliseconds apart, exactly the week chosen at opening, and "Y" comes from the
    // switch turned on above.
    const lockservice::Form expected = {{"access_token", SaveUserDataHelp::readUserText("token").value()},
                                        {"user_id", "7"},
                                        {"phone_sn", "SN"},
                                        {"lock_id", "3"},
                                        {"op_type", "0"},
                                        {"mobile", "13900139005"},
                                        {"remark_user_name", "小孙"},
                                        {"allow_auth", "Y"},
                                        {"auth_time_start", "1767225600000"},
                                        {"auth_time_end", "1767830400000"},
                                        {"rcv_id", ""}};
    EXPECT_EQ(lastForms[kMemberGrant], expected);
    release(kMemberGrant);
    ui.settle();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"授权成功\"\n  [确定]\n");
    // The tab is told only after the user confirms the success message, not when the answer
    // arrives.
    EXPECT_EQ(told, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(told, 1);
    // Only the root screen is left on the stack, so the add screen has closed itself.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // A single request in the whole test also proves that the second tap sent nothing.
    EXPECT_EQ(paths, Texts{kMemberGrant});

    // Asks the service for the lock's members as its owner, to see that the grant was stored and
    // not merely answered with success.
    const auto members =
        service.call("lock/auth_user.do",
                     testing_support::signedIn(service, "owner", {{"lock_id", "3"}, {"expired_flag", "N"}}));
    ASSERT_EQ(members["data"].size(), 1u) << members.dump();
    EXPECT_EQ(members["data"][0]["remark_user_name"], "小孙");
    EXPECT_EQ(members["data"][0]["allow_auth"], "Y");
}

// The phone's zone, the window at the clock's start (2026-01-01 00:00 UTC, a week) as it shows there,
// and the end a grant carries after picking 2026-01-20 and 09:45 for it.
struct MemberPickCase {
    const char* zone;
    Texts shown;
    std::int64_t endAt0945;  // milliseconds since 1970
};
// GoogleTest finds this function by argument lookup and prints the zone in its messages. Without
// it a failing case would show up as raw bytes.
void PrintTo(const MemberPickCase& c, std::ostream* out) {
    *out << c.zone;
}

// Adds a zone case to the same fixture, so `open`, `window` and `fill` work here as in the tests
// above.
class AddMemberPickingTest : public AddMemberScreenTest,
                             public testing::WithParamInterface<MemberPickCase> {};

TEST_P(AddMemberPickingTest, APickedEndIsGrantedAsThatTimeOfThePhonesZone) {
    const auto& c = GetParam();
    // The zone must be set before the screen opens, because the window is filled in at that point.
    phoneZone.emplace(c.zone);
    open();
    EXPECT_EQ(window(), c.shown);
    ASSERT_TRUE(ui.tap("endDateBtn")) << ui.error();
    ASSERT_TRUE(ui.choose("2026-01-20")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    ASSERT_TRUE(ui.tap("endTimeBtn")) << ui.error();
    // The time picker starts at the end time as shown in this zone, for example 19:00 in New York.
    ASSERT_NE(ui.dump().find("date picker " + c.shown[3]), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.choose("09:45")) << ui.error();
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.wait(0.5);
    // Picking the date and then the time changes only the end. The second pick must keep the date
    // chosen by the first.
    EXPECT_EQ(window(), (Texts{c.shown[0], c.shown[1], "2026-01-20", "09:45"}));
    fill("13900139005", "小孙");
    ASSERT_TRUE(ui.tap("添加")) << ui.error();
    ui.settle();
    // The start is one and the same instant in every zone: 08:00 on 1 January in Shanghai is 19:00
    // on 31 December in New York.
    EXPECT_EQ(lastForms[kMemberGrant].at("auth_time_start"), "1767225600000");
    EXPECT_EQ(lastForms[kMemberGrant].at("auth_time_end"), std::to_string(c.endAt0945));
}

// The same picked wall time gives a different instant in each zone. 09:45 on 20 January is 01:45
// UTC in Shanghai, 04:15 UTC in Kolkata and 14:45 UTC in New York, and the expected milliseconds
// differ by just these hours.
INSTANTIATE_TEST_SUITE_P(
    Zones, AddMemberPickingTest,
    testing::Values(
        MemberPickCase{"Asia/Shanghai", {"2026-01-01", "08:00", "2026-01-08", "08:00"}, 1768873500000},
        MemberPickCase{"UTC", {"2026-01-01", "00:00", "2026-01-08", "00:00"}, 1768902300000},
        MemberPickCase{"America/New_York", {"2025-12-31", "19:00", "2026-01-07", "19:00"}, 1768920300000},
        MemberPickCase{"Asia/Kolkata", {"2026-01-01", "05:30", "2026-01-08", "05:30"}, 1768882500000}),
    [](const testing::TestParamInfo<MemberPickCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so a zone such as
        // "Asia/Shanghai", with its slash, cannot be used as it is.
        return testing_support::zoneTestName(info.param.zone);
    });

TEST_F(AddMemberScreenTest, ARefusalShowsTheServicesMessageAndKeepsTheInputs) {
    open();
    // SetUp registers 13900139005, not this number, so the refusal comes from the service and not
    // from the screen's own checks.
    fill("13900139099", "陌生人");
    // One day differs from the week the screen opens with, so a screen that reset itself after the
    // refusal would be noticed below.
    ASSERT_TRUE(ui.tap("一天")) << ui.error();
    ASSERT_TRUE(ui.tap("添加")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("该手机号未注册"));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // The same screen object is still on top, so its fields and window are the ones the user
    // filled in.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->phoneField->text(), "13900139099");
    EXPECT_EQ(screen->remarkNameField->text(), "陌生人");
    EXPECT_EQ(selectedPresets(), Texts{"一天"});
    EXPECT_EQ(window(), (Texts{"2026-01-01", "08:00", "2026-01-02", "08:00"}));
    // The retry with a registered number goes through.
    ASSERT_TRUE(ui.clear("phoneField")) << ui.error();
    // Only the number is typed again. The remark and the one-day window are those kept from the
    // refused attempt.
    ASSERT_TRUE(ui.type("phoneField", "13900139005")) << ui.error();
    ASSERT_TRUE(ui.tap("添加")) << ui.error();
    ui.settle();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"授权成功\"\n  [确定]\n");
}
