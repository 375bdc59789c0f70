// "删除门锁所有密码" through the driver: its one button fetches the renewal command for the current lock
// and hands it to the model, whose busy indicator and dialog show on the screen; without a command the
// screen says so itself.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/ViewControllers/Passwords/ResetLockerSecretViewCtr.h"
#include "Peers/LockService/BindRoutes.h"
#include "Platform/Services/FingerprintReader.h"
#include "Utils/Base64.h"

using namespace home_test;

namespace {

// Fixture for the real screen over the device list, with a signed-in owner. The tests work on lock
// 5, except the one that opens lock 99 to get no command. Service state and lock state are read
// separately, so a test can tell a reset the lock took from a key the service stored.
class ResetLockerSecretScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<ResetLockerSecretViewCtr>();
    }
    // The screen opened by name over the device list, with the lock current.
    std::shared_ptr<ResetLockerSecretViewCtr> open(const std::string& lockId) {
        // The list goes up first because the screen takes the current lock from there, and because
        // going back must have the list to return to.
        showListWithCurrentLock(lockId);
        // The factory makes screens by name, so the cast gives null if the name yields another
        // type. Callers assert the result before they use it.
        auto screen = std::dynamic_pointer_cast<ResetLockerSecretViewCtr>(
            ScreenMakers::make("ResetLockerSecretViewCtr"));
        if (screen) nav->push(screen, true);
        ui.settle();
        return screen;
    }
    // The key the service holds for lock 5, in Base64, or nothing when none is registered. The
    // lock id is fixed, so the test that opens lock 99 still asks about lock 5.
    std::optional<std::string> serviceKey() {
        return service.withDatabase([](SQLite::Database& db) { return lockservice::lockKeyOf(db, 5); });
    }
};

}  // namespace

TEST_F(ResetLockerSecretScreenTest, TheButtonRenewsTheCurrentLocksSecretAndRegistersItsKey) {
    lockInRange();
    auto screen = open("5");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(ScreenMakers::isStandIn("ResetLockerSecretViewCtr"));
    ASSERT_TRUE(ui.waitFor(ResetLockerSecretViewCtr::kTitle)) << ui.dump();
    EXPECT_EQ(screen->setSecretModel()->currentViewController(), screen);

    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();  // the confirmation
    // Checked without settling first, while the run started by the confirmation is still under
    // way.
    EXPECT_NE(ui.dump().find("<busy>"), std::string::npos);
    // The confirmation is already dismissed, so the next non-empty alert text is the run's own
    // result.
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 60)) << ui.dump();
    EXPECT_NE(ui.alertText().find("删除所有密码成功"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();

    const auto& key = lock->engine().state().key;
    // Both ends must agree: the lock's raw key bytes, encoded as Base64, have to equal the text
    // the service stored.
    EXPECT_EQ(serviceKey(), base64Encode(platform::Bytes(key.begin(), key.end())));
    EXPECT_TRUE(lock->engine().state().keyConfirmed);
    EXPECT_EQ(nav->topViewController(), screen);  // the screen stays
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
}

TEST_F(ResetLockerSecretScreenTest, WithoutACommandTheScreenSaysSoAndTheLockIsLeftAlone) {
    lockInRange();
    auto screen = open("99");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();  // the confirmation
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 60)) << ui.dump();
    EXPECT_NE(ui.alertText().find(ResetLockerSecretViewCtr::kNoCommand), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // No packet of any kind may arrive, which is stricter than finding no reset among them.
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    EXPECT_FALSE(serviceKey());

    // Back to the list; the screen goes and takes its model with it.
    std::weak_ptr<ResetLockerSecretVCModel> model = screen->setSecretModel();
    // The test's own pointer would keep the screen alive, and its model too, so it is dropped
    // before going back. Otherwise the expiry check below could not hold.
    screen.reset();
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_TRUE(model.expired());
}

TEST_F(ResetLockerSecretScreenTest, TheHeadRowShowsTheLockAndItsAddressOrTheMissingAddressText) {
    for (const char* address : {"中关村大街1号", ""}) {
        SCOPED_TRACE(address);
        auto screen = open("5");
        ASSERT_TRUE(screen);
        // The stored values change after the screen has opened, so loadData has to run again to
        // bring them into the head row.
        SaveUserDataHelp::saveUserMessage(nlohmann::json("前门"), "remark_name");
        SaveUserDataHelp::saveUserMessage(nlohmann::json(address), "detailAddress");
        screen->loadData();
        ui.settle();
        const auto dump = ui.dump();
        EXPECT_NE(dump.find("\"前门\""), std::string::npos) << dump;
        // For the empty address the first character is the terminator, so the missing-address text
        // is expected instead. Searching for "" would match at position 0 and prove nothing.
        EXPECT_NE(dump.find(*address ? address : ResetLockerSecretViewCtr::kNoAddress), std::string::npos)
            << dump;
        EXPECT_NE(dump.find(ResetLockerSecretViewCtr::kWarning), std::string::npos) << dump;
    }
}

TEST_F(ResetLockerSecretScreenTest, TheFooterButtonFollowsTheTableWithoutASecondOne) {
    auto screen = open("5");
    ASSERT_TRUE(screen);
    auto footer = screen->tableView->tableFooterView();
    ASSERT_TRUE(footer);
    auto frame = screen->tableView->frame();
    frame.size.width = 480;
    screen->tableView->setFrame(frame);
    // Resizing must lay out the existing footer again: the same object, still with one subview. At
    // a table width of 480 the button becomes 460 wide, 20 less.
    EXPECT_EQ(screen->tableView->tableFooterView(), footer);
    EXPECT_EQ(footer->subviews().size(), 1u);
    EXPECT_EQ(screen->setPWButton->frame().width(), 460);
    EXPECT_EQ(footer->frame().height(), 50);
}

TEST_F(ResetLockerSecretScreenTest, CancelOrAnUnpassedCheckSendsNothing) {
    lockInRange();
    auto screen = open("5");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.waitFor(ResetLockerSecretViewCtr::kAsk)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    ui.settle();

    // The fingerprint switched on: a finger that fails leaves the lock alone until one passes.
    auto& reader = platform::FingerprintReader::shared();
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    // With verification on, confirming the alert starts the fingerprint check and not the run.
    ASSERT_TRUE(reader.isEvaluating());
    reader.answer(platform::FingerprintReader::Answer::Fail);
    // Gives a run started by mistake five seconds to show itself before the checks that nothing
    // was sent. The empty packet list also covers the cancelled attempt above.
    runFor(5);
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    EXPECT_FALSE(serviceKey());
    // The reader is waiting again after the failed finger, so the passing one needs no second tap
    // on the button.
    ASSERT_TRUE(reader.isEvaluating());
    reader.answer(platform::FingerprintReader::Answer::Pass);
    ASSERT_TRUE(
        ui.waitUntil([&] { return ui.alertText().find("删除所有密码成功") != std::string::npos; }, 60))
        << ui.dump();
    EXPECT_TRUE(serviceKey());
}
