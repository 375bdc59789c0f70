// The unlock repeat guard, the test settings, the battery-upload throttle, the binding password
// and the pending delete-key front.
#include <set>

#include "Classes/Ble/MorvaneHelpers.h"
#include "tests/support/LockAppTest.h"

namespace {

// Runs small helpers directly, without a lock or a link, and moves time only through runFor. The
// unlock guard and the upload throttle each record a time per lock and answer later questions by
// comparing it with the current time, so recording must come before the wait. The pending delete
// commands go through save, list and delete, each step relying on the rows left by the one before.
class LockOperationHelpersTest : public testing_support::LockAppTest {};

}  // namespace

TEST_F(LockOperationHelpersTest, RepeatGuardAllowsAnUnlockOnlyAfterFiveSeconds) {
    auto helper = MorvaneUnlockHelper::sharedInstance();
    EXPECT_TRUE(helper->canUnlockForLock_no("10.0.0.7"));
    helper->finishUnlockForLock_no("10.0.0.7");
    // An empty lock number must leave no entry in the map, which the next line checks directly.
    helper->finishUnlockForLock_no("");
    EXPECT_FALSE(helper->unlockDateMap.count(""));
    EXPECT_FALSE(helper->canUnlockForLock_no("10.0.0.7"));
    EXPECT_TRUE(helper->canUnlockForLock_no("10.0.0.8"));
    // The limit itself is still refused: at exactly 5.0 s the guard says no, and 0.01 s later it
    // says yes.
    runFor(5.0);
    EXPECT_FALSE(helper->canUnlockForLock_no("10.0.0.7"));
    runFor(0.01);
    EXPECT_TRUE(helper->canUnlockForLock_no("10.0.0.7"));
}

TEST_F(LockOperationHelpersTest, TestSettingsDefaultsAndValues) {
    EXPECT_TRUE(MorvaneUnlockHelper::isAutoUnlock());
    EXPECT_TRUE(MorvaneUnlockHelper::isScanBeforeConnect());
    EXPECT_EQ(MorvaneUnlockHelper::getAutoUnlockTime(), 0u);
    EXPECT_EQ(MorvaneUnlockHelper::getAutoUnlockTimeInterval(), 0.0);
    // Each value set here differs from the default read above, so a setter that stored nothing
    // would show.
    MorvaneUnlockHelper::openAutoUnlock(false);
    MorvaneUnlockHelper::setScanBeforeConnect(false);
    MorvaneUnlockHelper::setAutoUnlockTime(3);
    MorvaneUnlockHelper::setAutoUnlockTimeInterval(2.5);
    EXPECT_FALSE(MorvaneUnlockHelper::isAutoUnlock());
    EXPECT_FALSE(MorvaneUnlockHelper::isScanBeforeConnect());
    EXPECT_EQ(MorvaneUnlockHelper::getAutoUnlockTime(), 3u);
    EXPECT_EQ(MorvaneUnlockHelper::getAutoUnlockTimeInterval(), 2.5);
}

TEST_F(LockOperationHelpersTest, BatteryUploadAtMostEveryTwoHours) {
    auto helper = MorvaneUploadPowerHelper::sharedInstance();
    EXPECT_TRUE(helper->canUploadDateForIpString("10.0.0.7"));
    helper->currentUploadPowerDate(loop().nowSeconds(), "10.0.0.7");
    EXPECT_EQ(helper->lastUploadPowerDateForIpString("10.0.0.7"), loop().nowSeconds());
    EXPECT_TRUE(helper->canUploadDateForIpString("10.0.0.8"));
    runFor(7199);
    EXPECT_FALSE(helper->canUploadDateForIpString("10.0.0.7"));
    // Unlike the unlock guard, this limit is inclusive: 7199 + 1 = 7200 s is already enough.
    runFor(1);
    EXPECT_TRUE(helper->canUploadDateForIpString("10.0.0.7"));
    helper->currentUploadPowerDate(loop().nowSeconds(), "10.0.0.7");
    EXPECT_FALSE(helper->canUploadDateForIpString("10.0.0.7"));
    helper->resetUploadPowerDateForIpString("10.0.0.7");
    EXPECT_TRUE(helper->canUploadDateForIpString("10.0.0.7"));
    // A reset removes the recorded time, so the lookup gives nothing.
    EXPECT_FALSE(helper->lastUploadPowerDateForIpString("10.0.0.7"));
}

TEST_F(LockOperationHelpersTest, BindPasswordsAreEightDistinctDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        // The length asked for is 10, yet the password has 8 digits.
        const std::string pw = MorvaneBindHelper::getRandomFuncationPasswordForLenght(10);
        ASSERT_EQ(pw.size(), 8u);
        // The set drops repeated characters, so it holds 8 only when no digit occurs twice.
        std::set<char> digits(pw.begin(), pw.end());
        EXPECT_EQ(digits.size(), 8u) << pw;
        for (char c : pw) EXPECT_TRUE(c >= '0' && c <= '9') << pw;
        seen.insert(pw);
    }
    // Eight distinct digits in order give 1,814,400 passwords, so 200 draws rarely repeat; the
    // margin allows for chance.
    EXPECT_GT(seen.size(), 190u);  // drawn, not fixed
}

TEST_F(LockOperationHelpersTest, PendingDeleteKeyCommands) {
    MorvaneDeleteUnlockKeyHelper helper;
    EXPECT_FALSE(helper.saveDeleteUnlockKeyModel(nullptr));
    EXPECT_FALSE(helper.deleteKeyCMDForKeyModel(nullptr));
    // No lock id does not mean every lock: the delete fails and the list below is empty.
    EXPECT_FALSE(helper.deleteKeyCMDForKeyModelFor(std::nullopt));
    EXPECT_TRUE(helper.getAllDeleteKeyCommandsForLockId(std::nullopt).empty());
    // Both rows share a lock and differ in Id, so the second save must not replace the first.
    for (const char* id : {"1", "2"}) {
        auto model = std::make_shared<DeleteKeyCMDModel>();
        model->lock_id = "L1";
        model->Id = id;
        model->command_val = "AQID";
        EXPECT_TRUE(helper.saveDeleteUnlockKeyModel(model));
    }
    auto rows = helper.getAllDeleteKeyCommandsForLockId("L1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(helper.deleteKeyCMDForKeyModel(rows[0]));
    EXPECT_EQ(helper.getAllDeleteKeyCommandsForLockId("L1").size(), 1u);
    // Deleting by lock id clears what is left after the single delete above.
    EXPECT_TRUE(helper.deleteKeyCMDForKeyModelFor("L1"));
    EXPECT_TRUE(helper.getAllDeleteKeyCommandsForLockId("L1").empty());
}

TEST_F(LockOperationHelpersTest, BleUtilIsOneInstanceDoingNothing) {
    EXPECT_EQ(BleUtil::shareUtil(), BleUtil::shareUtil());
    BleUtil::shareUtil()->printDeviceInfo();
    EXPECT_EQ(BleUtil::shareUtil()->getBleStatus(), 0);
}
