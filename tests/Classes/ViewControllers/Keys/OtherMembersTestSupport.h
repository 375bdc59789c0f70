#pragma once
// The members tab of the lock kinds other than "1" and the screens it opens, against the lock service
// emulator in process on the virtual clock: lock 5 (kind "2", 10.0.2.1) of the owner 7 with the family
// members 张三 (11) and 李四 (12, allowed to authorise) and the cards 住户卡 and 保洁卡; lock 6 (kind
// "2") with nobody but its owner 7; lock 8 (kind "1"); lock 9 (kind "3", 10.0.2.9) with the same two
// cards. The lock list lies at the bottom of the stack
// and the lock's tab screen is pushed over it, as the device list does.

#include <string>
#include <vector>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Keys/HFAddFamilyMemberViewController.h"
#include "Classes/ViewControllers/Keys/HFMemberDetailsViewController.h"
#include "Classes/ViewControllers/Keys/HFMenebersViewController.h"
#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Classes/ViewControllers/Keys/LockTabsTestSupport.h"
#include "tests/support/SeedWorld.h"

namespace other_members_test {

using lockservice::Json;
using namespace platform::ui;

using lock_tabs_test::HFLockerListViewCtr;

constexpr std::uint32_t kResidentCard = 0x5A3C0001, kCleanerCard = 0x5A3C0002;

inline Json seed() {
    using lock_tabs_test::person;
    auto member = [](const char* id, const char* allowAuth) {
        return Json{{"user_id", id}, {"allow_auth", allowAuth}, {"from_user_id", "7"}};
    };
    auto card = [](std::uint32_t number, int slot, const char* remark) {
        return Json{{"card_num", number},
                    {"pwd_no", slot},
                    {"name", "门卡" + std::to_string(slot)},
                    {"remark_name", remark}};
    };
    const Json cards = {card(kResidentCard, 1, "住户卡"), card(kCleanerCard, 2, "保洁卡")};
    return testing_support::SeedWorld(2)
        .owner(person("7", "13800138000", "房主"))
        .user(person("11", "13900139001", "张三"))
        .user(person("12", "13900139002", "李四"))
        .user(person("14", "13900139004", "赵六"))
        .front({{"members", {member("11", "N"), member("12", "Y")}}, {"cards", cards}})
        .lock("6", "10.0.2.2", 2)
        .lock("8", "10.0.2.4", 1)
        .lock("9", "10.0.2.9", 3, {{"lock_kind", "3"}, {"cards", cards}})
        .json();
}

class OtherMembersTest : public lock_tabs_test::LockTabsTest {
  protected:
    void SetUp() override {
        LockTabsTest::SetUp();
        service.seed(seed());
        ScreenMakers::registerScreens<HFMenebersViewController>();
        ScreenMakers::registerScreens<HFAddFamilyMemberViewController>();
        ScreenMakers::registerScreens<HFMemberDetailsViewController>();
        ScreenMakers::registerScreens<HFAddDoorCardViewController>();
    }

    // Signs in as the owner (7) or a member, with the lock chosen as the device list stores it.
    void viewAs(const std::string& account, const std::string& userId, const std::string& lockId = "5",
                const std::string& kind = "2") {
        signIn(account, userId);
        current = storeLock(lockId, lockId == "5" ? testing_support::kFrontLockAddress : "10.0.2." + lockId,
                            kind, userId == "7" ? "20" : "30");
    }
    // The members tab of the lock's tab screen (see openTabScreen).
    std::shared_ptr<HFMenebersViewController> openTab(int viewType = 1,
                                                      const std::function<void()>& beforeTab = {}) {
        return openTabScreen<HFMenebersViewController>(viewType, 1, beforeTab);
    }
    // The rows' texts of the members tab, by section.
    static std::vector<std::vector<std::string>> rows(const std::shared_ptr<HFMenebersViewController>& tab) {
        std::vector<std::vector<std::string>> out(3);
        for (const auto& m : tab->dataArray) out[0].push_back(HFMembersTableViewCell::memberName(*m));
        for (const auto& m : tab->homeDataArray) out[1].push_back(HFMembersTableViewCell::memberName(*m));
        for (const auto& c : tab->cardDataArray) out[2].push_back(HFMembersTableViewCell::cardName(*c));
        return out;
    }
    std::shared_ptr<HFUserLockerModel> current;
};

using Texts = std::vector<std::string>;

}  // namespace other_members_test
