// "版本更新" through the driver against the lock service in process: two empty rows until the reply,
// the own and the newest version as they are (no comparison), a reply without a version, the failure
// alert, and the ten taps on the footer that add the build number.
#include "tests/support/ServiceScreenTest.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Update/HFUpdateVersionViewController.h"
#include "Classes/Views/FormCells.h"
#include "Platform/Foundation/Environment.h"

using namespace platform::ui;
using lockservice::Json;

namespace {

// Drives the version screen from a pushed navigation stack down to the texts of its table rows,
// with the request held back or let through so that each moment can be looked at. SetUp fixes the
// running version at 2.4.0 and the build at 17, which makes the expected texts constant. A test
// seeds or holds the reply first and calls open() afterwards, because opening the screen is what
// sends the request. release() then delivers the held reply, and ui.settle() lets the screen take
// it in.
constexpr const char* kLatestVersion = "system/app/latest_version";

class UpdateVersionScreenTest : public testing_support::ServiceScreenTest {
  protected:
    void SetUp() override {
        ServiceScreenTest::SetUp();
        platform::Settings::shared().set("bundleShortVersion", "2.4.0");
        platform::Settings::shared().set("bundleVersion", "17");
        // open() asks for the screen by its class name, so the class has to be registered before a
        // test body runs.
        ScreenMakers::registerScreens<HFUpdateVersionViewController>();
    }
    // The settings are shared by the whole process; keys left behind would still hold for whatever
    // test runs next.
    void TearDown() override {
        platform::Settings::shared().remove("bundleShortVersion");
        platform::Settings::shared().remove("bundleVersion");
        ServiceScreenTest::TearDown();
    }
    // The row carries the same app_os and app_id that the first test expects in the request's
    // form.
    void seedVersion(const std::string& version) {
        service.seed(
            {{"app_versions",
              {{{"app_os", "2"}, {"app_id", platform::Bundle::identifier()}, {"version", version}}}}});
    }
    // The screen is pushed over a plain root, so "back" has somewhere to go. The result is null
    // when the maker gives nothing or another class, hence the ASSERT in each caller. Each call
    // builds a new stack and replaces nav.
    std::shared_ptr<HFUpdateVersionViewController> open() {
        auto root = ViewController::create<HFBaseViewController>();
        nav = HFBaseNavigationController::create(root);
        show(nav);
        nav->setNavigationBarHidden(true);
        auto screen = std::dynamic_pointer_cast<HFUpdateVersionViewController>(
            ScreenMakers::make("HFUpdateVersionViewController"));
        if (screen) nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // The version texts of the two rows, "" for an empty row.
    std::vector<std::string> versions(HFUpdateVersionViewController& screen) {
        std::vector<std::string> out;
        for (int row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<HFChangeUserNameTableViewCell>(
                screen.updateVersionTableView->cellForRow({0, row}));
            out.push_back(cell && cell->centerLabel ? cell->centerLabel->text() : "<none>");
        }
        return out;
    }
    // The count comes from the screen's own constant. False means the tap itself failed, and
    // ui.error() has the reason.
    bool tenTaps() {
        if (!ui.tap("footerBackView", HFUpdateVersionViewController::kDetailTaps)) return false;
        ui.settle();
        return true;
    }

    std::shared_ptr<HFBaseNavigationController> nav;
};

}  // namespace

TEST_F(UpdateVersionScreenTest, ShowsBothVersionsAsTheyAreAndTheBuildAfterTenTaps) {
    seedVersion("2.3.9");  // older than the build: shown all the same
    // Held before open(), whose settle would otherwise let the reply in and fill the rows before
    // they are seen empty.
    hold(kLatestVersion);
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.waitFor(HFUpdateVersionViewController::kTitle)) << ui.dump();
    EXPECT_EQ(lastForms[kLatestVersion],
              (lockservice::Form{{"app_os", "2"}, {"app_id", platform::Bundle::identifier()}}));
    EXPECT_EQ(versions(*screen), (std::vector<std::string>{"", ""}));
    ASSERT_TRUE(tenTaps()) << ui.error();
    EXPECT_EQ(versions(*screen), (std::vector<std::string>{"", ""})) << "nothing to add the build to";

    release(kLatestVersion);
    ui.settle();
    EXPECT_EQ(versions(*screen), (std::vector<std::string>{"岚启2.4.0", "岚启2.3.9"}));
    const auto dump = ui.dump();
    EXPECT_NE(dump.find("当前版本"), std::string::npos) << dump;
    EXPECT_NE(dump.find("最新版本"), std::string::npos) << dump;
    EXPECT_TRUE(ui.alertText().empty()) << "nothing offered";

    // Nine taps are not ten.
    ASSERT_TRUE(ui.tap("footerBackView", 9)) << ui.error();
    ui.settle();
    EXPECT_EQ(versions(*screen)[0], "岚启2.4.0");
    ASSERT_TRUE(tenTaps()) << ui.error();
    EXPECT_EQ(versions(*screen), (std::vector<std::string>{"岚启2.4.0.17", "岚启2.3.9"}));
}

TEST_F(UpdateVersionScreenTest, AReplyWithoutAVersionShowsAnEmptyOne) {
    auto screen = open();  // nothing seeded: success without "data"
    ASSERT_TRUE(screen);
    // A successful reply is enough to fill the own version; the row of the newest is left with the
    // bare prefix.
    EXPECT_EQ(versions(*screen), (std::vector<std::string>{"岚启2.4.0", "岚启"}));
    EXPECT_EQ(ui.dump().find("null"), std::string::npos);
}

TEST_F(UpdateVersionScreenTest, ALostSessionShowsOnlyTheSessionDropsAlert) {
    hold(kLatestVersion);
    auto screen = open();
    ASSERT_TRUE(screen);
    release(kLatestVersion, Json{{"rlt_code", "CM0001"}, {"rlt_msg", "登录失效"}});
    ui.settle();
    EXPECT_EQ(ui.alertText(), alert("登录失效"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // An alert still up after the press would be a second one, put up beside the session's.
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

TEST_F(UpdateVersionScreenTest, AFailedRequestShowsItsMessageAndLeavesTheRowsEmpty) {
    struct Case {
        const char* name;
        Json reply;  // null: the transfer fails
        const char* message;
    };
    // The third reply has the success code but wraps its data in an array, so it fails while being
    // read and not by its code. The second has no fixed text to compare, only the alert's title.
    const Case cases[] = {
        {"refused", {{"rlt_code", "KX1002"}, {"rlt_msg", "参数错误"}}, "参数错误"},
        {"no answer", Json(), nullptr},
        {"a version that cannot be read",
         {{"rlt_code", "KX0000"}, {"data", Json::array({{{"version", "2.5.0"}}})}},
         "请求异常，请稍后重试！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hold(kLatestVersion);
        auto screen = open();
        ASSERT_TRUE(screen);
        release(kLatestVersion, c.reply);
        ui.settle();
        const auto shown = ui.alertText();
        EXPECT_NE(shown.find("温馨提示"), std::string::npos) << shown;
        if (c.message) {
            EXPECT_EQ(shown, alert(c.message));
        }
        EXPECT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        // The own version is known all along, yet without a good reply it is not shown and the
        // taps add no build.
        ASSERT_TRUE(tenTaps()) << ui.error();
        EXPECT_EQ(versions(*screen), (std::vector<std::string>{"", ""}));
        ASSERT_TRUE(ui.tap("back")) << ui.error();
        ui.settle();
        // Going back works only once the alert is gone, and ends the case before the next one
        // opens a new screen.
        EXPECT_NE(nav->topViewController(), screen);
    }
}
