// The key holders list of the older tab screen through the driver, against the lock service emulator
// in process: who is left out, what each row shows, the reloads the three notifications start, the
// failed requests, the list without a session, and the screens it opens.

#include <gtest/gtest.h>

#include "Classes/ViewControllers/Keys/KeyListCells.h"
#include "Peers/LockService/RouteSupport.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/Classes/ViewControllers/Keys/OlderKeyScreensTestSupport.h"

namespace {

using namespace platform::ui;
using older_keys_test::Json;
using Texts = std::vector<std::string>;

constexpr const char* kListHolders = "lock/auth_user.do";
// Serves both to build windows from numbers of days and to work out the days a row should show.
constexpr std::int64_t kHoldersDayMillis = 86'400'000;

// The list takes this code as success. The refusals further down carry another code and no data.
Json holdersReply(const Json& data) {
    return {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", data}};
}

// A holder whose window runs from `from` to `until` days from now.
Json holderRow(Json fields, double from, double until) {
    // Windows are set against the run loop's clock and may use parts of a day: -1 to 0.5 starts
    // 86,400,000 ms ago and ends in 43,200,000 ms. The start is written as a number and the end as
    // text, so the list has to read both forms.
    const auto now = platform::RunLoop::main().nowMillis();
    fields["auth_time_start"] = now + static_cast<std::int64_t>(from * kHoldersDayMillis);
    fields["auth_time_end"] = std::to_string(now + static_cast<std::int64_t>(until * kHoldersDayMillis));
    return fields;
}

class KeyHoldersListTest : public older_keys_test::OlderKeyScreensTest {
  protected:
    // Name, role, validity and head image of each row.
    static std::vector<Texts> rows(const KeyViewController& list) {
        std::vector<Texts> out;
        for (int row = 0; row < list.keyTableView->numberOfRows(0); ++row) {
            auto cell =
                std::dynamic_pointer_cast<ManageTableViewCell>(list.keyTableView->cellForRow({0, row}));
            // A missing or foreign cell becomes a row of its own, which keeps the other rows in
            // place in a failed comparison.
            if (!cell) {
                out.push_back({"<no cell>"});
                continue;
            }
            out.push_back({cell->nameLabel->text(), cell->typeLabel->text(), cell->timeLabel->text(),
                           cell->headerImg->image ? cell->headerImg->image->name() : ""});
        }
        return out;
    }
    // Posts the notification and waits for the reload it starts.
    void reloadWith(const KeyViewController& list, const char* notification) {
        // Settling first lets the reload get under way, so that the wait after it is for this
        // load.
        platform::NotificationCenter::defaultCenter().post(notification);
        ui.settle();
        waitForLoad(list);
    }
};

}  // namespace

TEST_F(KeyHoldersListTest, TheOwnerAndTheUserAreLeftOutAndEachHolderShowsNameRoleAndDaysLeft) {
    // Set before the tab opens, because opening it starts the first load. The ids come as numbers
    // and as text, and the user 8 must be left out although his is a number. The rows also cover
    // the name falling from remark to name to phone, an unknown role "X" and a field the model
    // does not know.
    canned[kListHolders] = holdersReply(Json::array(
        {holderRow({{"id", 0}, {"user_id", "7"}, {"auth_type", "20"}, {"allow_auth", "Y"}, {"name", "房主"}},
                   -9, 9),
         holderRow({{"id", 1}, {"user_id", 8}, {"auth_type", "30"}, {"allow_auth", "Y"}, {"name", "王管理"}},
                   -1, 1),
         holderRow({{"id", 2},
                    {"user_id", 21},
                    {"allow_auth", "Y"},
                    {"remark_user_name", "小王"},
                    {"name", "王五"},
                    {"mobile", "13900000021"}},
                   -1, 0.5),
         holderRow({{"id", 3},
                    {"user_id", "22"},
                    {"allow_auth", "N"},
                    {"remark_user_name", " "},
                    {"name", ""},
                    {"mobile", "13900000022"}},
                   -1, 2.5),
         holderRow({{"id", 4}, {"user_id", "23"}, {"allow_auth", "X"}, {"name", "赵六"}}, 1, 2),
         holderRow({{"id", 5}, {"user_id", "24"}, {"allow_auth", "N"}, {"name", "钱七"}, {"unknown", 1}}, -10,
                   -1)}));
    auto list = openKeyTab();
    ASSERT_TRUE(list);
    // Half a day left reads as 1 day and two and a half days as 2. A window that starts tomorrow
    // is not yet in force, and one that ended yesterday has lapsed, yet both rows stay in the
    // list, in the order of the reply.
    EXPECT_EQ(rows(*list), (std::vector<Texts>{{"小王", "授权用户", "剩余1天", "authorization_2"},
                                               {"13900000022", "普通用户", "剩余2天", "nomrol_2"},
                                               {"赵六", "", "暂未生效", ""},
                                               {"钱七", "普通用户", "已失效", "nomrol_2"}}));
    // The owner and the user are dropped from the data itself and not merely hidden in the table,
    // so the row number can index the array directly.
    EXPECT_EQ(list->dataArray[0]->Id, "2");
    EXPECT_EQ(lastForms[kListHolders].at("lock_id"), "3");
    EXPECT_EQ(lastForms[kListHolders].count("expired_flag"), 0u);
    // Judged as the older service's path: its usage event.
    const auto ids = events();
    // Searched for anywhere in the record, as this check does not depend on which event came last.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "010901"), ids.end());
    const auto dump = ui.dump();
    for (const char* text : {"\"管理\"", "[添加新用户]", "\"小王\"", "\"剩余2天\""})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_EQ(list->keyTableView->tableHeaderView()->frame().height(), 10);
    EXPECT_EQ(list->heightForRow(*list->keyTableView, {0, 0}), 80);

    // The owner's row, which the list never shows, has its own role and picture.
    auto cell = ManageTableViewCell::create();
    MyUseringKeyDataModel owner;
    // "auth_type" 20 decides here. "allow_auth" N alone would give the plain user's role and
    // picture.
    owner.setValuesForKeys({{"auth_type", "20"}, {"allow_auth", "N"}, {"name", "房主"}});
    cell->setModel(owner);
    EXPECT_EQ(cell->typeLabel->text(), "房东");
    EXPECT_EQ(cell->headerImg->image->name(), "landlord_2");
}

TEST_F(KeyHoldersListTest, EachObservedNotificationReloadsTheList) {
    auto list = openKeyTab();
    ASSERT_TRUE(list);
    // The service's own list: the owner 7 and the user 8 left out; 9's window has no end.
    const auto daysLeft =
        (lockservice::kUnlimitedEndMillis - platform::RunLoop::main().nowMillis()) / kHoldersDayMillis;
    EXPECT_EQ(
        rows(*list),
        (std::vector<Texts>{{"李成员", "普通用户", "剩余" + std::to_string(daysLeft) + "天", "nomrol_2"}}));
    // Taken after the tab's first load, so that only the reloads count.
    const auto first = count(kListHolders);
    for (const char* name : {"delectKeyNotificationName", "sendKeySucessNotification",
                             "ChangeUserNickNameSuccessNotificationName"}) {
        SCOPED_TRACE(name);
        const auto before = count(kListHolders);
        reloadWith(*list, name);
        // Exactly one more: an observer registered twice would show up as two.
        EXPECT_EQ(count(kListHolders), before + 1);
    }
    EXPECT_EQ(count(kListHolders), first + 3);

    // A key granted elsewhere shows after the next reload.
    canned[kListHolders] = holdersReply(
        Json::array({holderRow({{"user_id", "15"}, {"allow_auth", "Y"}, {"name", "孙七"}}, -1, 3)}));
    reloadWith(*list, "sendKeySucessNotification");
    // The new reply takes the place of the old rows and is not added to them, so 李成员 is gone.
    EXPECT_EQ(rows(*list), (std::vector<Texts>{{"孙七", "授权用户", "剩余3天", "authorization_2"}}));
}

TEST_F(KeyHoldersListTest, AFailedRequestShowsItsMessageOnceAndEmptiesTheList) {
    auto list = openKeyTab();
    ASSERT_TRUE(list);
    struct Case {
        const char* name;
        std::optional<Json> reply;  // none: the transfer fails
        std::string shown;
        const char* event;
    };
    // A blank message gives way to the general one. The usage event tells a refusal, 010902, from
    // a lost transfer, 010903, even where the user sees the same text.
    const Case cases[] = {
        {"refused", Json{{"rlt_code", "AU0003"}, {"rlt_msg", "您没有该门锁的授权权限"}},
         alert("您没有该门锁的授权权限"), "010902"},
        {"refused without a message", Json{{"rlt_code", "AU0003"}, {"rlt_msg", " "}},
         "<alert>\n  \"网络请求出错了\"\n  [确定]\n", "010902"},
        {"lost on the way", std::nullopt, "<alert>\n  \"网络请求出错了\"\n  [确定]\n", "010903"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first loads the service's own list again. Without a row to start from, the
        // empty list at the end would prove nothing.
        canned.erase(kListHolders);
        reloadWith(*list, "delectKeyNotificationName");
        ASSERT_EQ(list->dataArray.size(), 1u);
        hold(kListHolders);
        // Posted directly and not through reloadWith(), which waits for the load to end. This load
        // cannot end until the held request is released.
        platform::NotificationCenter::defaultCenter().post("delectKeyNotificationName");
        ui.settle();
        release(kListHolders, c.reply ? *c.reply : Json());
        waitForLoad(*list);
        EXPECT_EQ(ui.alertText(), c.shown);
        EXPECT_TRUE(list->dataArray.empty());
        EXPECT_EQ(list->keyTableView->numberOfRows(0), 0);
        EXPECT_EQ(events().back(), c.event);
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        // Closing the message uncovers no second one.
        EXPECT_EQ(ui.alertText(), "");
    }
}

TEST_F(KeyHoldersListTest, WithoutALockOrASessionNothingIsAskedAndTheHeaderStaysOn) {
    for (const char* key : {"lock_id", "token", "userId", "uniqueIdentification"}) {
        SCOPED_TRACE(key);
        const auto kept = SaveUserDataHelp::readUserText(key);
        SaveUserDataHelp::removeUser(key);
        const auto before = count(kListHolders);
        tabs = push<MainTabberViewController>("MainTabberViewController");
        ASSERT_TRUE(ui.tap("管理")) << ui.error();
        // A fixed wait, because the header goes on refreshing and there is no end of a load to
        // wait for.
        ui.wait(2);
        // The second tab holds a navigation controller of its own, with the list as its first
        // screen.
        auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers().at(1));
        auto list = std::dynamic_pointer_cast<KeyViewController>(tab->viewControllers().front());
        ASSERT_TRUE(list);
        EXPECT_EQ(count(kListHolders), before);
        EXPECT_TRUE(list->refreshHeader()->isRefreshing());
        // Put back before the next round, so that each round lacks a single value.
        SaveUserDataHelp::saveUserMessage(kept, key);
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(KeyHoldersListTest, TheListOpensTheSendKeyScreenAndAHoldersDetailsOverTheTabScreen) {
    auto list = openKeyTab();
    ASSERT_TRUE(list);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    // The button keeps 10 free on either side. It starts 99 above the screen's lower edge and is
    // 45 high, which leaves 54 below it.
    EXPECT_EQ(list->sendKeyButton->frame(), (Rect{10, Screen::height() - 99, Screen::width() - 20, 45}));

    ASSERT_TRUE(ui.tap("添加新用户")) << ui.error();
    ui.settle();
    auto sendKey = std::dynamic_pointer_cast<SendKeyViewController>(nav->topViewController());
    ASSERT_TRUE(sendKey) << ui.dump();
    EXPECT_EQ(sendKey->sendkeyType, 1);
    EXPECT_EQ(events().back(), "040501");
    ASSERT_TRUE(ui.waitFor("授权门锁")) << ui.dump();
    nav->pop(false);
    ui.settle();

    ASSERT_TRUE(ui.pickRow("李成员")) << ui.error();
    ui.settle();
    auto details = std::dynamic_pointer_cast<CommonBasicKeyMassageViewController>(nav->topViewController());
    ASSERT_TRUE(details) << ui.dump();
    // The details get the list's own record. The list must therefore be loaded and unchanged when
    // they are compared.
    EXPECT_EQ(details->model, list->dataArray[0]);
    EXPECT_EQ(events().back(), "040401");
    nav->pop(false);
    ui.settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    // The user's own record opens nothing (it never reaches the list).
    auto own = std::make_shared<MyUseringKeyDataModel>();
    own->user_id = "8";
    // Calls the selection handler directly, as there is no row to tap for the user 8. Neither a
    // screen nor a usage event may follow, so the last event is still the one from opening 李成员.
    list->useingKeyModel->tableViewSelected(own);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_EQ(events().back(), "040401");

    // The bar's back button leaves the tab screen.
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();
    ui.settle();
    // Only the screen at the bottom of the stack is left.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}
