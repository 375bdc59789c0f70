// A lock's name by each screen's rule: one table of the texts a lock may have and what every rule
// makes of them, and the current lock's texts as choosing it stored them.

#include <tuple>

#include "Classes/Core/Presentation/LockDisplayName.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "tests/support/LockAppTest.h"

namespace {

constexpr auto kNone = std::nullopt;

class LockDisplayNameTest : public testing_support::LockAppTest {};

}  // namespace

TEST(LockDisplayName, EachScreenNamesTheLockByItsOwnRule) {
    struct Case {
        lock_name::Texts lock;
        const char *deviceList, *home, *unlock, *olderList, *granted, *settings;
    };
    const Case cases[] = {
        // userRemark, remark, name, number
        {{"张三的门", "前门", "F1", "10.0.2.1"}, "前门", "前门", "张三的门", "张三的门", "张三的门", "前门"},
        {{"", "前门", "F1", "10.0.2.1"}, "前门", "前门", "前门", "前门", "前门", "前门"},
        // An empty remark: the device list falls back to the address, the home screen shows it.
        {{kNone, "", "F1", "10.0.2.1"}, "10.0.2.1", "", "F1", "F1", "F1", "F1"},
        {{kNone, kNone, "F1", "10.0.2.1"}, "10.0.2.1", "10.0.2.1", "F1", "F1", "F1", "F1"},
        // Blank but not empty: only the rules that test for blank pass over them.
        {{"  ", " \t", "F1", "10.0.2.1"}, " \t", " \t", "  ", "F1", "F1", "F1"},
        {{kNone, "\u3000", "F1", kNone}, "\u3000", "\u3000", "\u3000", "F1", "F1", "F1"},
        // A line break is not blank.
        {{"\n", "前门", "F1", kNone}, "前门", "前门", "\n", "\n", "\n", "前门"},
        // A blank name: the older list shows it as it is, the others that test for blank nothing.
        {{kNone, kNone, "  ", kNone}, "", "", "  ", "  ", "", ""},
        {{}, "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.lock.userRemark.value_or("-") << "|" << c.lock.remark.value_or("-") << "|"
                     << c.lock.name.value_or("-") << "|" << c.lock.number.value_or("-"));
        EXPECT_EQ(lock_name::deviceListName(c.lock), c.deviceList);
        EXPECT_EQ(lock_name::homeTitle(c.lock), c.home);
        EXPECT_EQ(lock_name::unlockTitle(c.lock), c.unlock);
        EXPECT_EQ(lock_name::olderListName(c.lock), c.olderList);
        EXPECT_EQ(lock_name::grantedLockName(c.lock), c.granted);
        EXPECT_EQ(lock_name::settingsName(c.lock), c.settings);
    }
}

TEST_F(LockDisplayNameTest, TheStoredTextsAreThoseChoosingTheLockStored) {
    HFUserLockerModel lock;
    lock.setValuesForKeys({{"lock_id", "7"},
                           {"remark_user_name", "张三的门"},
                           {"remark_name", "前门"},
                           {"name", "F1"},
                           {"lock_no", "10.0.2.1"}});
    SaveUserDataHelp::sharedLockDataHelper()->saveModeInfo(lock);
    const auto stored = lock_name::stored();
    EXPECT_EQ(stored.userRemark, "张三的门");
    EXPECT_EQ(stored.remark, "前门");
    EXPECT_EQ(stored.name, "F1");
    EXPECT_EQ(stored.number, "10.0.2.1");
    const auto of = lock_name::of(lock);
    EXPECT_EQ(std::tie(of.userRemark, of.remark, of.name, of.number),
              std::tie(stored.userRemark, stored.remark, stored.name, stored.number));
}
