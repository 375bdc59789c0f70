// The key details of the older key screens through the driver, against the lock service emulator in
// process: the rows for each kind of holder, the one row that acts, withdrawing a key (confirmed,
// refused, or with a value missing) and having the service text the holder a password.

#include <gtest/gtest.h>

#include "Classes/Views/FormCells.h"
#include "Classes/Views/LocationTableViewCell.h"
#include "Classes/Views/SummarizeTableViewCell.h"
#include "tests/Classes/ViewControllers/Keys/OlderKeyScreensTestSupport.h"

namespace {

using namespace platform::ui;
using older_keys_test::Json;
using older_keys_test::shanghaiMillis;
using Texts = std::vector<std::string>;

// These paths are also the keys of the fixture's records: count() and lastForms look up requests
// by them, and hold() and release() stop and answer them.
constexpr const char* kDetailsWithdraw = "lock/auth.do";
constexpr const char* kDetailsPassword = "pwd/edit.do";
constexpr const char* kDetailsHolders = "lock/auth_user.do";
const std::string kWithdrawDone = "<alert>\n  \"删除成功\"\n  [确定]\n";

// The member 9 as the key list has him.
Json detailsMember9() {
    // A plain member whose window runs over set times, given as milliseconds in text. The tests'
    // expected rows and forms are spelled out from these values, so a change here has to be
    // carried into them.
    return {{"id", 2},
            {"user_id", "9"},
            {"name", "李成员"},
            {"mobile", "13900000009"},
            {"allow_auth", "N"},
            {"auth_type", "30"},
            {"auth_time_start", std::to_string(shanghaiMillis("2026-01-01 08:00"))},
            {"auth_time_end", std::to_string(shanghaiMillis("2026-03-01 20:30"))}};
}

class KeyDetailsScreenTest : public older_keys_test::OlderKeyScreensTest {
  protected:
    std::shared_ptr<CommonBasicKeyMassageViewController> open(const Json& record) {
        return push<CommonBasicKeyMassageViewController>("CommonBasicKeyMassageViewController",
                                                         {{"model", record}});
    }
    // The result is null both when the row has no cell and when its cell is of another class, so
    // callers check it before use.
    template <class Cell>
    std::shared_ptr<Cell> cell(const CommonBasicKeyMassageViewController& screen, IndexPath path) {
        return std::dynamic_pointer_cast<Cell>(screen.LockerDetailTableView->cellForRow(path));
    }
    // The lock row's image, title, second line and panel colour; then the name and phone rows; then
    // the window's two lines.
    Texts shown(const CommonBasicKeyMassageViewController& screen) {
        auto lock = cell<LocationTableViewCell>(screen, {0, 0});
        auto name = cell<CommentBasicTableViewCell>(screen, {1, 0});
        auto phone = cell<CommentBasicTableViewCell>(screen, {1, 1});
        auto window = cell<SummarizeTableViewCell>(screen, {2, 0});
        // One odd entry makes the comparison fail with a readable difference, where going on would
        // dereference a null cell.
        if (!lock || !name || !phone || !window) return {"<missing cell>"};
        return {lock->headImg->image ? lock->headImg->image->name() : "",
                lock->topLabel->text(),
                lock->bottomLabel->text(),
                lock->bgView->backgroundColor().value_or(Color::clear()).hexString(),
                name->contentLabel->text(),
                phone->contentLabel->text(),
                window->topLabel->text(),
                window->bottomLabel->text()};
    }
    // Taps the button and answers its question.
    void answer(const char* button, const char* choice) {
        // An ASSERT in a helper leaves only the helper. The calling test runs on, and its own
        // checks have to notice that nothing was answered.
        ASSERT_TRUE(ui.tap(button)) << ui.error();
        ASSERT_TRUE(ui.pressAlert(choice)) << ui.error();
        ui.settle();
    }
    // Taps the button, sees its question, cancels it (nothing goes to the path), then confirms.
    void cancelThenConfirm(const char* button, const std::string& question, const char* cancel,
                           const char* confirm, const char* path) {
        // The cancelled question is closed, so answer() taps the button afresh. The check for zero
        // requests is absolute, not a difference, so call this before the test has sent anything
        // to the path.
        ASSERT_TRUE(ui.tap(button)) << ui.error();
        EXPECT_EQ(ui.alertText(), question);
        ASSERT_TRUE(ui.pressAlert(cancel)) << ui.error();
        ui.settle();
        EXPECT_EQ(count(path), 0);
        answer(button, confirm);
    }
    // The fields of a request with the manager's session.
    static lockservice::Form sessionForm(lockservice::Form fields) {
        // "user_id" is the signed-in manager 8. The holder goes under another name, "rcv_id" or
        // "auth_user_id", depending on the request. A token must be stored when this is called.
        fields.insert({{"access_token", SaveUserDataHelp::storedToken().value()},
                       {"user_id", "8"},
                       {"phone_sn", "SN"}});
        return fields;
    }
    // Asks the service itself and not the screen, so it tells whether the membership really ended
    // there.
    bool stillMember(const std::string& userId) {
        auto reply = service.call(kDetailsHolders,
                                  testing_support::signedIn(service, "13800138000", {{"lock_id", "3"}}));
        for (const auto& entry : reply["data"])
            if (entry.value("user_id", "") == userId) return true;
        return false;
    }
};

}  // namespace

// The cases share one set of stored preferences that is not reset between them, so their order
// matters. The third stores only an empty "remark_name" and still expects the missing-address
// text, because the second left "detailAddress" empty. Reordering or removing a case changes what
// the later ones see.
TEST_F(KeyDetailsScreenTest, TheRowsShowTheLockTheHolderAndTheWindowInTheHoldersRole) {
    struct Case {
        const char* name;
        Json record;
        std::vector<std::pair<const char*, const char*>> stored;  // preference keys of the lock
        Texts expected;
    };
    // The record is taken by value, so each case changes its own copy. Fields that exist are
    // replaced and new ones are added.
    const auto with = [](Json record, Json change) {
        record.update(change);
        return record;
    };
    // Times are shown in Shanghai time with seconds, which is why the last case, with "0" for both
    // ends, expects 08:00:00 on 1970-01-01 and not midnight.
    const std::string window[] = {"开始时间：2026-01-01 08:00:00", "结束时间：2026-03-01 20:30:00"};
    // The title falls from the user's remark to the lock's remark, then to the lock's name, then
    // to nothing, and a single space counts as empty. The holder's remark gives way to the name in
    // the same manner. For the picture, "auth_type" 20 wins over "allow_auth" N, while Y gives the
    // authorised picture although "auth_type" is 30.
    const Case cases[] = {
        {"a member titled by the user's remark of the lock",
         with(detailsMember9(), {{"remark_user_name", "小李"}}),
         {{"authorUserRemark", "张家侧门"}, {"detailAddress", "中关村大街1号"}},
         {"nomrol_1", "张家侧门", "中关村大街1号", "#E4B521", "小李", "13900000009", window[0], window[1]}},
        {"a holder who may authorise, the lock's remark, no address",
         with(detailsMember9(), {{"allow_auth", "Y"}, {"remark_user_name", " "}}),
         {{"authorUserRemark", " "}, {"detailAddress", ""}},
         {"authorization_1", "侧门", "房东暂未设置门锁地址", "#4BC117", "李成员", "13900000009", window[0],
          window[1]}},
        {"the owner, the lock's name",
         with(detailsMember9(), {{"auth_type", "20"}, {"allow_auth", "N"}}),
         {{"remark_name", ""}},
         {"landlord_1", "侧门锁", "房东暂未设置门锁地址", "#7DD1E0", "李成员", "13900000009", window[0],
          window[1]}},
        {"no role, no name, no phone, no lock text",
         {{"user_id", "30"},
          {"allow_auth", "?"},
          {"name", ""},
          {"auth_time_start", "0"},
          {"auth_time_end", "0"}},
         {{"remark_name", ""}, {"lock_name", ""}},
         {"", "", "房东暂未设置门锁地址", "#7DD1E0", "", "", "开始时间：1970-01-01 08:00:00",
          "结束时间：1970-01-01 08:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : c.stored) SaveUserDataHelp::saveUserMessage(value, key);
        auto screen = open(c.record);
        ASSERT_TRUE(screen);
        EXPECT_EQ(shown(*screen), c.expected);
        // Back to the bottom of the stack, so that the next case opens its screen from the same
        // place.
        nav->popToRoot(false);
        ui.settle();
    }
    auto screen = open(detailsMember9());
    const auto dump = ui.dump();
    for (const char* text : {"\"授权详情\"", "[下发密码]", "[取消授权]"})
        EXPECT_NE(dump.find(text), std::string::npos) << text << "\n" << dump;
    EXPECT_FALSE(screen->LockerDetailTableView->scrollEnabled);
    // The button is centred and starts 10 below the table: on a screen 320 wide its left edge
    // would be at 85.
    EXPECT_EQ(
        screen->delectButton->frame(),
        (Rect{(Screen::width() - 150) / 2, screen->LockerDetailTableView->frame().maxY() + 10, 150, 45}));
    EXPECT_FALSE(cell<CommentBasicTableViewCell>(*screen, {1, 0})->bottomImg->isHidden());
    EXPECT_TRUE(cell<CommentBasicTableViewCell>(*screen, {1, 1})->bottomImg->isHidden());
}

TEST_F(KeyDetailsScreenTest, OnlyTheNameRowOpensTheRemarkEditor) {
    auto screen = open(detailsMember9());
    ASSERT_TRUE(screen);
    // With the name row picked below, these make up the four rows of the screen. Each must leave
    // the screen on top and also lose its selection.
    for (IndexPath path : {IndexPath{0, 0}, IndexPath{1, 1}, IndexPath{2, 0}}) {
        screen->LockerDetailTableView->userSelectRow(path);
        ui.settle();
        EXPECT_EQ(nav->topViewController(), screen) << path.section << "/" << path.row;
        EXPECT_FALSE(screen->LockerDetailTableView->indexPathForSelectedRow());
    }
    ASSERT_TRUE(ui.pickRow("李成员")) << ui.error();
    ui.settle();
    auto editor = std::dynamic_pointer_cast<ChangeUserRemarkNameViewController>(nav->topViewController());
    ASSERT_TRUE(editor) << ui.dump();
    EXPECT_EQ(editor->model, screen->model);
}

// Starts from the list and not from a bare details screen, so that the real observer of the
// notification is there to reload.
TEST_F(KeyDetailsScreenTest, AWithdrawnKeyIsGoneFromTheReloadedList) {
    auto list = openKeyTab();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->dataArray.size(), 1u);
    ASSERT_TRUE(ui.pickRow("李成员")) << ui.error();
    ui.settle();
    auto screen = std::dynamic_pointer_cast<CommonBasicKeyMassageViewController>(nav->topViewController());
    ASSERT_TRUE(screen);
    auto told = countPosts(kDelectKeyNotification);

    cancelThenConfirm("取消授权",
                      "<alert>\n  \"取消授权\"\n  \"取消授权后，该用户将无法再开启该门锁。确认取消授权？\"\n"
                      "  [取消]\n  [确认]\n",
                      "取消", "确认", kDetailsWithdraw);
    // The whole form is compared, so a field too many fails as well. This record has no remark,
    // and none is sent.
    const auto expected = sessionForm({{"lock_id", "3"}, {"op_type", "1"}, {"rcv_id", "9"}});
    EXPECT_EQ(lastForms[kDetailsWithdraw], expected);
    // The service has already dropped the member while the success message is still up. The
    // notification and the return to the list come only once that message is confirmed, hence 0
    // before the press and 1 after it.
    EXPECT_FALSE(stillMember("9"));
    ASSERT_EQ(ui.alertText(), kWithdrawDone);
    EXPECT_EQ(*told, 0);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    // The reload runs on after the press. Without this wait the checks could still find the old
    // row.
    waitForLoad(*list);
    EXPECT_EQ(*told, 1);
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_TRUE(list->dataArray.empty());
    EXPECT_EQ(list->keyTableView->numberOfRows(0), 0);
}

TEST_F(KeyDetailsScreenTest, ARefusedWithdrawalKeepsTheScreenAndAMissingValueAsksNothing) {
    auto told = countPosts(kDelectKeyNotification);
    // The owner's key is not the manager's to withdraw; an empty remark still goes along.
    auto screen = open({{"user_id", "7"}, {"auth_type", "20"}, {"remark_user_name", ""}});
    answer("取消授权", "确认");
    // at() fails on an absent field, so this tells an empty remark that was sent from one left
    // out.
    EXPECT_EQ(lastForms[kDetailsWithdraw].at("remark_user_name"), "");
    EXPECT_EQ(ui.alertText(), alert("不能更改门锁所有者的授权"));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(*told, 0);

    // A stored key, or the record's "user_id".
    for (const char* missing : {"user_id", "token", "lock_id", "uniqueIdentification"}) {
        SCOPED_TRACE(missing);
        auto record = detailsMember9();
        // Read before the removal, so that it can be put back at the end of the round and the next
        // round lacks just one value.
        const auto kept = SaveUserDataHelp::readUserText(missing);
        if (std::string(missing) == "user_id")
            record.erase("user_id");
        else
            SaveUserDataHelp::removeUser(missing);
        open(record);
        // The refused withdrawal above has already been counted, so the rounds compare with a
        // count taken just before the tap.
        const auto before = count(kDetailsWithdraw);
        // The question still comes up, as answer() has to press its button. What stays away is the
        // request, along with any message.
        answer("取消授权", "确认");
        ui.wait(1);
        EXPECT_EQ(count(kDetailsWithdraw), before);
        EXPECT_EQ(ui.alertText(), "");
        if (kept) SaveUserDataHelp::saveUserMessage(*kept, missing);
    }
    EXPECT_TRUE(stillMember("9"));
}

TEST_F(KeyDetailsScreenTest, TheServiceTextsTheHolderAPasswordAfterTheConfirmation) {
    // Taken before the details open, to show later that confirming the success returns to this
    // very screen.
    auto below = nav->topViewController();
    auto screen = open(detailsMember9());
    ASSERT_TRUE(screen);
    auto told = countPosts(kDelectKeyNotification);
    cancelThenConfirm(
        "下发密码",
        "<alert>\n  \"温馨提示\"\n  \"确认下发密码后，密码会已短信的方式发送给对方，确认继续下发密码？\"\n"
        "  [确定]\n  [取消]\n",
        "取消", "确定", kDetailsPassword);
    // The holder's phone, id and name come from the record, and the lock and session from the
    // stored values.
    const auto expected = sessionForm({{"lock_id", "3"},
                                       {"op_type", "1"},
                                       {"mobile", "13900000009"},
                                       {"auth_user_id", "9"},
                                       {"pwd_user_name", "李成员"}});
    EXPECT_EQ(lastForms[kDetailsPassword], expected);
    ASSERT_EQ(ui.alertText(), "<alert>\n  \"下发密码成功\"\n  [确定]\n");
    const auto outbox = service.smsOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].first, "13900000009");
    // The text message groups the ten characters 4-3-3: 1234567890 would read 1234-567-890. The
    // length is checked first because substr(7) throws on a text shorter than seven.
    const auto text = newestPassword();
    ASSERT_EQ(text.size(), 10u);
    EXPECT_NE(outbox[0].second.find(text.substr(0, 4) + "-" + text.substr(4, 3) + "-" + text.substr(7)),
              std::string::npos)
        << outbox[0].second;
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), below);
    // Sending a password changes no key, so the list is not told to reload.
    EXPECT_EQ(*told, 0);
}

TEST_F(KeyDetailsScreenTest, AFailedPasswordRequestShowsItsMessageAndKeepsTheScreen) {
    struct Case {
        const char* name;
        Json record;
        const char* unstored;  // a preference key removed first, or none
        bool lost;             // the transfer fails
        const char* message;
        long requests;
    };
    // The last two share a message but differ in requests: without a lock id nothing is sent,
    // while a lost transfer was sent once before it failed. Only the first shows the service's own
    // words.
    const Case cases[] = {
        {"not a member",
         {{"user_id", "15"}, {"name", "孙七"}, {"mobile", "13900139005"}},
         nullptr,
         false,
         "该用户不是门锁的有效成员",
         1},
        {"no current lock", detailsMember9(), "lock_id", false, "网络请求出错啦!", 0},
        {"lost on the way", detailsMember9(), nullptr, true, "网络请求出错啦!", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = c.unstored ? SaveUserDataHelp::readUserText(c.unstored) : std::nullopt;
        if (c.unstored) SaveUserDataHelp::removeUser(c.unstored);
        auto screen = open(c.record);
        const auto before = count(kDetailsPassword);
        // The hold has to be in place before the tap, or the request would be answered at once.
        // Releasing it with a null reply makes the transfer fail.
        if (c.lost) hold(kDetailsPassword);
        answer("下发密码", "确定");
        if (c.lost) release(kDetailsPassword, Json());
        ui.settle();
        EXPECT_EQ(count(kDetailsPassword) - before, c.requests);
        EXPECT_EQ(ui.alertText(), alert(c.message));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_EQ(nav->topViewController(), screen);
        // The case after this one needs the lock id again, since it expects one request to go out.
        if (kept) SaveUserDataHelp::saveUserMessage(*kept, c.unstored);
    }
    EXPECT_TRUE(service.smsOutbox().empty());
}
