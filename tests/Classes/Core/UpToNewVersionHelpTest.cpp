#include <gtest/gtest.h>

#include "Classes/Core/Version/UpToNewVersionHelp.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Driver.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/support/LockAppTest.h"

namespace {

using nlohmann::json;
using platform::ui::Application;

class UpToNewVersionHelpTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        platform::Settings::shared().set("bundleVersion", "2");
        window = platform::ui::Window::create();
        window->setRootViewController(platform::ui::ViewController::create<platform::ui::ViewController>());
        window->makeKeyAndVisible();
        ui.settle();
    }
    void TearDown() override {
        platform::Settings::shared().remove("bundleVersion");
        LockAppTest::TearDown();
    }
    static json reply(const std::string& version, const std::string& force,
                      const std::string& url = "https://example.invalid/lockapp") {
        return {{"rlt_code", "KX0000"},
                {"data",
                 {{"version", version},
                  {"donwload_url", url},
                  {"force_update", force},
                  {"description", "新功能"}}}};
    }
    std::string alert() {
        ui.settle();
        return ui.alertText();
    }
    platform::ui::WindowPtr window;
    platform::ui::Driver ui;
};

TEST_F(UpToNewVersionHelpTest, AForcedUpdateOffersOnlyTheUpdate) {
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3", "Y"));
    EXPECT_EQ(alert(), "<alert>\n  \"版本更新\"\n  \"新功能\"\n  [更新]\n");
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    EXPECT_EQ(Application::shared().openedURLs(),
              (std::vector<std::string>{"https://example.invalid/lockapp"}));
}

TEST_F(UpToNewVersionHelpTest, AnOptionalUpdateCanBeIgnored) {
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3.0.1", "N"));
    EXPECT_EQ(alert(), "<alert>\n  \"版本更新\"\n  \"新功能\"\n  [更新]\n  [忽略此次更新]\n  [取消]\n");
    ASSERT_TRUE(ui.pressAlert("忽略此次更新")) << ui.error();
    EXPECT_EQ(platform::Preferences::standard().stringForKey("ignoreVersionToNew"), "3.0.1");
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    // The automatic check never holds the optional alert back.
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("3.0.1", "N"));
    EXPECT_NE(alert(), "");
    EXPECT_FALSE(platform::Preferences::standard().objectForKey("ignoreVersionToNew"));
}

TEST_F(UpToNewVersionHelpTest, AnAddressThatIsNotHttpsIsNeverOpened) {
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("9", "Y", "http://example.invalid/lockapp"));
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(UpToNewVersionHelpTest, UpToDate) {
    // Silent in the automatic check, "up to date" in the manual one.
    UpToNewVersionHelp::create()->autoShowAlterviews(reply("2.9", "Y"));
    EXPECT_EQ(alert(), "");
    UpToNewVersionHelp::create()->showAlertViews(reply("2", "N"));
    EXPECT_EQ(alert(), "<alert>\n  \"版本更新\"\n  \"您目前的版本已经是最新版本\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    UpToNewVersionHelp::create()->showAlertViews({{"rlt_code", "KX0000"}});
    EXPECT_NE(alert().find("您目前的版本已经是最新版本"), std::string::npos);
    ASSERT_TRUE(ui.pressAlert("确定"));
    // A reply without an address shows nothing.
    UpToNewVersionHelp::create()->showAlertViews({{"rlt_code", "KX0000"}, {"data", {{"version", "5"}}}});
    EXPECT_EQ(alert(), "");
}

}  // namespace
