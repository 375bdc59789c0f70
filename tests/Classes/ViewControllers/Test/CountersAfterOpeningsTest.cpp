// Openings through the unlock model against the service and the simulated lock, then the counters
// screen: it counts exactly what the unlock timing recorder stored.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/ViewControllers/Test/BLTCUnlockCountTestVC.h"
#include "Platform/UIKit/UIKit.h"

using namespace unlock_test;

TEST_F(UnlockTest, TheCountersCountTheOpeningsTheUnlockModelRecorded) {
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    Finished finished;
    EXPECT_EQ(open(front, finished), "未发现门锁");
    addLock(16, 1);
    EXPECT_EQ(open(front, finished), "开锁成功");
    runFor(10);  // past the repeat guard
    EXPECT_EQ(open(front, finished), "开锁成功");

    auto counters = platform::ui::ViewController::create<BLTCUnlockCountTestVC>();
    auto window = platform::ui::Window::create();
    window->setRootViewController(HFBaseNavigationController::create(counters));
    window->makeKeyAndVisible();
    platform::ui::Driver ui;
    ASSERT_TRUE(ui.waitFor("开锁成功次数:2")) << ui.dump();
    // A success closes its record with the empty message and debug text.
    const auto dump = ui.dump();
    EXPECT_NE(
        dump.find("\"开锁成功次数:2\"\n    - \",:2\"\n    \"开锁失败次数:1\"\n    - \"未发现门锁,:1\"\n"),
        std::string::npos)
        << dump;
    ASSERT_EQ(counters->modelsArray.size(), 3u);
    EXPECT_GT(counters->modelsArray[1].totalTimeInterval, 0);
    window.reset();
}
