// Stand-ins of the screens not built yet: a real maker wins whatever the order of registration, and
// the one stand-in class answers to the name it stands in for, keeps its options and goes back the
// way it came.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Screens/StandInViewController.h"
#include "tests/Classes/Core/ScreenTestSupport.h"

using namespace screen_test;

namespace {

// A name of no screen, so that no feature replaces its stand-in.
constexpr const char* kName = "StandInSampleViewController";

class StandInScreensTest : public ScreenTest {
  protected:
    static void registerReal(const std::string& name) {
        ScreenMakers::registerMaker(
            name, [](const nlohmann::json&) { return ViewController::create<SampleScreen>(); });
    }
    static void registerOwnStandIn(const std::string& name) {
        ScreenMakers::registerStandIn(name, [name](const nlohmann::json& options) {
            return ViewController::create<StandInViewController>(name, "别的", options);
        });
    }
    // The stand-in's bar button, where the back button sits.
    bool tapBarButton() { return ui.tapAt({27, 42}); }
};

}  // namespace

TEST_F(StandInScreensTest, ARealMakerWinsWhateverTheOrder) {
    enum Step { Table, OwnStandIn, Real };
    struct Case {
        const char* name;  // the table's names where it registers
        std::vector<Step> order;
    };
    const Case cases[] = {{"SummarizeViewController", {Table, Real}},
                          {"LawAgreeViewController", {Real, Table}},
                          {"LaterStandInViewController", {OwnStandIn, Real, OwnStandIn, Table}},
                          {"NewViewController", {OwnStandIn, Real}},
                          {"OtherViewController", {Real, OwnStandIn}}};
    for (const auto& c : cases) {
        for (Step step : c.order) {
            if (step == Table) registerStandInScreens();
            if (step == OwnStandIn) registerOwnStandIn(c.name);
            if (step == Real) registerReal(c.name);
        }
        EXPECT_TRUE(std::dynamic_pointer_cast<SampleScreen>(ScreenMakers::make(c.name))) << c.name;
        EXPECT_FALSE(ScreenMakers::isStandIn(c.name)) << c.name;
    }

    // Without a real maker the first stand-in registered stays.
    ScreenMakers::registerStandIn(kName, [](const nlohmann::json& options) {
        return ViewController::create<StandInViewController>(kName, "第一", options);
    });
    registerOwnStandIn(kName);
    EXPECT_TRUE(ScreenMakers::isStandIn(kName));
    auto made = ScreenMakers::make(kName);
    made->view();
    EXPECT_EQ(made->title(), "第一");
    EXPECT_FALSE(ScreenMakers::isStandIn("NoSuchViewController"));
    EXPECT_FALSE(ScreenMakers::make("NoSuchViewController"));
}

TEST_F(StandInScreensTest, AnswersToItsNameAndKeepsItsOptions) {
    registerOwnStandIn(kName);
    struct Case {
        nlohmann::json options;
        std::int64_t homeViewType, lockerType;
        bool fromFirstUsed;
    };
    const Case cases[] = {
        {{{"homeViewType", 1}, {"lockerType", 0}, {"isFromFirstUsedLocker", true}}, 1, 0, true},
        {{{"lockerType", 5}, {"isFromFirstUsedLocker", 0}}, 0, 5, false},
        {{{"lockerType", "5"}, {"gatewayId", "31"}}, 0, 0, false},  // a text is no number
        {nlohmann::json::array({1, 2}), 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.dump());
        auto screen = std::dynamic_pointer_cast<StandInViewController>(ScreenMakers::make(kName, c.options));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), kName);
        EXPECT_EQ(screen->homeViewType(), c.homeViewType);
        EXPECT_EQ(screen->lockerType(), c.lockerType);
        EXPECT_EQ(screen->isFromFirstUsedLocker(), c.fromFirstUsed);
        EXPECT_EQ(screen->options(), c.options.is_object() ? c.options : nlohmann::json::object());
    }
}

TEST_F(StandInScreensTest, GoesBackOnlyTheWayItCame) {
    registerOwnStandIn(kName);
    // As a tab's root it has nothing to go back to: its bar shows no button.
    auto root = ScreenMakers::make(kName);
    auto nav = showInNavigation(root);
    EXPECT_NE(ui.dump().find("别的"), std::string::npos) << ui.dump();
    ASSERT_TRUE(tapBarButton()) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Pushed, its back button pops it.
    nav->push(ScreenMakers::make(kName), false);
    ui.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    ASSERT_TRUE(tapBarButton()) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Presented without a navigation controller, it dismisses itself.
    root->present(ScreenMakers::make(kName), false);
    ui.settle();
    ASSERT_TRUE(root->presentedViewController());
    ASSERT_TRUE(tapBarButton()) << ui.error();
    ui.settle();
    EXPECT_FALSE(root->presentedViewController());
}
