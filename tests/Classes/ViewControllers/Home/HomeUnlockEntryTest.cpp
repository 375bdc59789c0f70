// The home model's own unlock entry: the repeat guard, a missing command and an opening, each with
// what the screen shows and what the caller hears.
#include "tests/Classes/ViewControllers/Home/UnlockFixture.h"

#include <algorithm>

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Domain/HFHomeVCModel.h"

using namespace unlock_test;

namespace {

class HomeUnlockEntryTest : public UnlockTest {
  protected:
    struct Outcome {
        bool called = false, success = false;
        platform::ErrorPtr error;
    };
    Outcome start(const std::shared_ptr<MainDataModel>& lock) {
        auto home = HFHomeVCModel::create();
        home->setCurrentViewController(screen);
        Outcome out;
        home->startUnlockForModel(lock, [&](platform::Status opened) {
            out.called = true;
            out.success = opened.ok();
            out.error = opened.error();
        });
        runUntil([&] { return out.called; }, 120);
        return out;
    }
    long logged(const std::string& entry) const {
        return std::count(screens->log.begin(), screens->log.end(), entry);
    }
};

}  // namespace

TEST_F(HomeUnlockEntryTest, RefusalsCarryTheirMessageAndOpeningsTheModelsOutcome) {
    addLock(16, 1);
    auto front = record("5", "10.0.2.1", "2");
    makeCurrent(front);
    auto stranger = record("99", "10.0.2.9", "2");  // the service knows no such lock: no command

    struct Case {
        std::shared_ptr<MainDataModel> lock;
        bool openedJustNow;
        const char* refusal;  // nullptr: the opening runs
    };
    for (const Case& c : {Case{front, true, "门锁已打开"}, Case{stranger, false, "初始化开门指令失败"},
                          Case{front, false, nullptr}}) {
        if (c.openedJustNow) MorvaneUnlockHelper::sharedInstance()->finishUnlockForLock_no("10.0.2.1");
        screens->log.clear();
        auto out = start(c.lock);
        ASSERT_TRUE(out.called);
        if (c.refusal) {
            EXPECT_FALSE(out.success) << c.refusal;
            ASSERT_TRUE(out.error) << c.refusal;
            EXPECT_EQ(out.error->domain, "unlock_error_domain");
            EXPECT_EQ(out.error->code, -100);
            EXPECT_EQ(out.error->description, c.refusal);
            EXPECT_EQ(logged(std::string("dialog:") + c.refusal), 1);
        } else {
            EXPECT_TRUE(out.success);
            // The opening model has no screen: it shows nothing of its own here.
            EXPECT_EQ(logged("dialog:开锁成功"), 0);
        }
        // The guard refuses before any busy indicator; the others take theirs down again.
        EXPECT_EQ(logged("busy"), c.openedJustNow ? 0 : 1);
        EXPECT_EQ(screens->busyVisible, 0);
        screens->alerts.clear();
        runFor(10);  // past the repeat guard
    }
}
