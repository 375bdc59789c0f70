// The member and password list requests of kind-1 locks against the lock service emulator in
// process: the fields and models of the three requests, and what a failed request shows and hands
// on (missing values, no reply, blank and server messages, a lost session, an empty success, a
// request cancelled with its screen).

#include <gtest/gtest.h>

#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"
#include "tests/support/RecordingScreenServices.h"

namespace {

using lockservice::Json;
using Passwords = HFBleMenebersVCModel::Passwords;
using Members = HFBleMenebersVCModel::Members;

using passwords_test::kMinuteMillis;
using passwords_test::kNowMillis;

// What a finish block was handed. `called` stays false until the block runs, which tells a request
// that never answered from one that answered with a failure.
template <class List>
struct MemberAnswer {
    bool called = false;
    std::optional<List> list;
    // Filled by a dynamic cast in record(), so it is null after a success and also after a failure
    // of another type. Asserting it therefore checks the error's type too.
    NetWorkRemindResultPtr error;
};

class MemberListRequestsTest : public passwords_test::PasswordsTest {
  protected:
    // The base fixture is set up first because `nav` and `ui` come from it. The model gets its
    // screen only after the push has settled, so requests start from a screen that is already in
    // place.
    void SetUp() override {
        PasswordsTest::SetUp();
        screens = testing_support::RecordingScreenServices::install();
        screen = platform::ui::ViewController::create<HFBaseViewController>();
        nav->push(screen, false);
        ui.settle();
        model->setCurrentViewController(screen);
    }
    template <class List>
    HFBleMenebersVCModel::FinishBlock<List> record(MemberAnswer<List>& answer) {
        // The block keeps a reference to `answer`, so the answer must outlive the request. The
        // list is copied out of the result and stays readable after the block returns.
        return [&answer](platform::Result<List> list) {
            answer = {true, list ? std::optional<List>(*list) : std::nullopt,
                      std::dynamic_pointer_cast<const NetWorkRemindResult>(list.error())};
        };
    }
    // Only for requests that finish within one settle: the block writes into this local, which is
    // gone after the return. Tests that hold a reply call the model directly with an answer of
    // their own.
    MemberAnswer<Passwords> passwords(const std::string& lockId, const std::string& type) {
        MemberAnswer<Passwords> answer;
        model->requestForPasswordsListWith(lockId, type, record(answer));
        ui.settle();
        return answer;
    }

    std::shared_ptr<testing_support::RecordingScreenServices> screens;
    // A second owner beside the navigation stack: popping alone does not free the screen while
    // this pointer is set.
    std::shared_ptr<HFBaseViewController> screen;
    std::shared_ptr<HFBleMenebersVCModel> model = std::make_shared<HFBleMenebersVCModel>();
};

// The creation time is set to the start of validity, so one argument moves both. Tests built on it
// cannot tell which of the two an order follows.
Json password(const char* pwdNo, const char* type, std::int64_t start, std::int64_t end, const char* name) {
    return {
        {"lock_id", "3"},        {"pwd_no", pwdNo},       {"pwd_type", type},     {"valid_time_start", start},
        {"valid_time_end", end}, {"created_time", start}, {"pwd_user_name", name}};
}

// A missing name becomes "-", which keeps it distinct from an empty one in a comparison.
std::vector<std::string> namesOf(const Passwords& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry->pwd_user_name.value_or("-"));
    return names;
}

}  // namespace

TEST_F(MemberListRequestsTest, PasswordsOfOneKindInTheServicesOrderWithTheirTimeTexts) {
    // The older password is seeded first, so the expected order, newest first, cannot come from
    // the seeding order. The third entry has another type and must stay out of the first list.
    service.seed(
        {{"keypad_passwords",
          {password("1", "1", kNowMillis - 150 * kMinuteMillis, kNowMillis - 30 * kMinuteMillis, "旧"),
           password("2", "1", kNowMillis - 5 * kMinuteMillis, kNowMillis + 115 * kMinuteMillis, "新"),
           password("3", "3", kNowMillis - kMinuteMillis, kNowMillis + 90 * kMinuteMillis, "王工")}}});
    auto oneTime = passwords("3", HFBleMenebersVCModel::kOneTimePasswords);
    ASSERT_TRUE(oneTime.list);
    EXPECT_FALSE(oneTime.error);
    EXPECT_EQ(namesOf(*oneTime.list), (std::vector<std::string>{"新", "旧"}));
    // The whole form is compared, so a field too many fails as well as a missing one.
    EXPECT_EQ(lastForms["pwd/list.do"], (lockservice::Form{{"lock_id", "3"},
                                                           {"search_pwd_type", "1"},
                                                           {"access_token", *SaveUserDataHelp::storedToken()},
                                                           {"user_id", "7"},
                                                           {"phone_sn", "SN"}}));
    // Each entry's text is ready: the time left, or the end of an ended one (Shanghai).
    EXPECT_EQ((*oneTime.list)[0]->valid_time_des(), "剩余 1小时55分钟");
    // The end lies 30 minutes before now, which puts now at 08:00 on 1 January in Shanghai. Read
    // as UTC, the same moment would fall on 31 December at 23:30.
    EXPECT_EQ((*oneTime.list)[1]->valid_time_des(), "01-01/07:30");
    EXPECT_EQ((*oneTime.list)[0]->show_text, "******");

    auto period = passwords("3", HFBleMenebersVCModel::kPeriodPasswords);
    ASSERT_TRUE(period.list);
    EXPECT_EQ(namesOf(*period.list), (std::vector<std::string>{"王工"}));
    EXPECT_EQ((*period.list)[0]->pwd_type, "3");
    EXPECT_EQ((*period.list)[0]->valid_time_des(), "剩余 1小时30分钟");
    EXPECT_TRUE(screens->log.empty());
}

TEST_F(MemberListRequestsTest, MembersInReplyOrderAndClearingGivesOnlyTheOutcome) {
    MemberAnswer<Members> members;
    model->requestForMembersListWith("3", HFBleMenebersVCModel::kCurrentMembers, record(members));
    ui.settle();
    ASSERT_TRUE(members.list);
    EXPECT_FALSE(members.error);
    // This test seeds no members; the two expected here are already in the service when it starts.
    ASSERT_EQ(members.list->size(), 2u);
    EXPECT_EQ((*members.list)[0]->name, "王管理");
    EXPECT_EQ((*members.list)[0]->allow_auth, "Y");
    EXPECT_EQ((*members.list)[1]->mobile, "13900000009");
    EXPECT_EQ(lastForms["lock/auth_user.do"]["expired_flag"], "N");

    MemberAnswer<Members> cleared;
    model->requestForClearExperidMembersListWith("3", record(cleared));
    ui.settle();
    // Clearing succeeds with a list that is present but empty, unlike a failure, where there is no
    // list at all.
    ASSERT_TRUE(cleared.list);
    EXPECT_TRUE(cleared.list->empty());
    EXPECT_FALSE(cleared.error);
    EXPECT_EQ(lastForms["lock/clear_expired_auth.do"],
              (lockservice::Form{{"lock_id", "3"},
                                 {"access_token", *SaveUserDataHelp::storedToken()},
                                 {"user_id", "7"},
                                 {"phone_sn", "SN"}}));
}

TEST_F(MemberListRequestsTest, NothingIsSentWithoutALockIdAFlagOrASession) {
    MemberAnswer<Members> noFlag, noLock;
    // These two requests are not settled here; the settle inside the passwords() call below also
    // lets their blocks run.
    model->requestForMembersListWith("3", "", record(noFlag));
    model->requestForClearExperidMembersListWith("", record(noLock));
    const auto noType = passwords("3", "");
    // The token goes only after the first three requests, so those are refused for their empty
    // argument. The last one has both arguments, which leaves the missing token as its only
    // reason.
    SaveUserDataHelp::removeUser("token");
    const auto signedOut = passwords("3", "1");
    for (const auto& error : {noFlag.error, noLock.error, noType.error, signedOut.error}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, "参数不全");
    }
    EXPECT_TRUE(noFlag.called && !noFlag.list);
    EXPECT_TRUE(noType.called && !noType.list);
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(screens->log.empty());
}

TEST_F(MemberListRequestsTest, WhatAFailedRequestShowsAndHandsOn) {
    struct Case {
        const char* what;
        Json reply;  // null: the transfer fails
        const char* shown;
        int code;
    };
    // A blank and a missing message show the same dialog but differ in code: blank counts as a
    // server failure, missing as a failed request. For a lost session the code is the same with or
    // without a message.
    const Case cases[] = {
        {"server message",
         {{"rlt_code", "PW0003"}, {"rlt_msg", "无权操作该门锁"}},
         "alert:无权操作该门锁",
         NetWorkRemindResult::kServerFailure},
        {"blank message",
         {{"rlt_code", "PW0003"}, {"rlt_msg", " "}},
         "dialog:网络请求出错了",
         NetWorkRemindResult::kServerFailure},
        {"missing message",
         {{"rlt_code", "PW0003"}},
         "dialog:网络请求出错了",
         NetWorkRemindResult::kRequestFailed},
        {"no reply", nullptr, "dialog:网络请求出错了", NetWorkRemindResult::kRequestFailed},
        // A lost session shows the session drop's alert only, with or without a message.
        {"CM0003",
         {{"rlt_code", "CM0003"}, {"rlt_msg", "登录已失效"}},
         "alert:登录已失效",
         NetWorkRemindResult::kSessionLost},
        {"CM0003 blank",
         {{"rlt_code", "CM0003"}, {"rlt_msg", ""}},
         "alert:",
         NetWorkRemindResult::kSessionLost},
        {"CM0001",
         {{"rlt_code", "CM0001"}, {"rlt_msg", "账号在别处登录"}},
         "alert:账号在别处登录",
         NetWorkRemindResult::kSessionLost},
        {"CM0001 bare", {{"rlt_code", "CM0001"}}, "alert:", NetWorkRemindResult::kSessionLost},
    };
    for (const auto& c : cases) {
        screens->log.clear();
        // The hold must come before the request, or the service would answer by itself. The first
        // settle brings the request to the hold, and the release then gives it this case's reply.
        hold("pwd/list.do");
        MemberAnswer<Passwords> answer;
        model->requestForPasswordsListWith("3", "1", record(answer));
        ui.settle();
        release("pwd/list.do", c.reply);
        ui.settle();
        ASSERT_TRUE(answer.called) << c.what;
        EXPECT_FALSE(answer.list) << c.what;
        ASSERT_TRUE(answer.error) << c.what;
        EXPECT_EQ(answer.error->code, c.code) << c.what;
        // Comparing the whole log proves that exactly one thing was shown; a second alert or
        // dialog would fail here. That is why the log is cleared at the start of each round.
        EXPECT_EQ(screens->log, (std::vector<std::string>{c.shown})) << c.what;
        screens->alerts.clear();
        // The screen tracks the request only while it is under way.
        EXPECT_TRUE(screen->requestUrls().empty()) << c.what;
    }

    // A successful empty reply is no failure.
    screens->log.clear();
    // No passwords are seeded in this test, so the service's own answer is empty. The request also
    // needs the stored token to have outlasted the lost-session cases, since without it the answer
    // would be an error.
    auto empty = passwords("3", "2");
    ASSERT_TRUE(empty.list);
    EXPECT_TRUE(empty.list->empty());
    EXPECT_FALSE(empty.error);
    EXPECT_TRUE(screens->log.empty());
}

TEST_F(MemberListRequestsTest, ARequestCancelledWithItsScreenShowsNothing) {
    hold("pwd/list.do");
    MemberAnswer<Passwords> answer;
    model->requestForPasswordsListWith("3", "1", record(answer));
    ui.settle();
    // The screen must be tracking the request before it goes, otherwise the pop below would have
    // nothing to cancel.
    ASSERT_EQ(screen->requestUrls().size(), 1u);
    nav->pop(false);
    ui.settle();
    // Drops the fixture's own pointer after the pop; until then the screen stays alive. The settle
    // that follows lets the cancellation run before the reply is released.
    screen.reset();
    ui.settle();
    release("pwd/list.do");
    ui.settle();
    // Cancelling still runs the finish block, with a quiet error in place of a list, so a caller
    // waiting for its answer is not left hanging.
    ASSERT_TRUE(answer.called);
    EXPECT_FALSE(answer.list);
    EXPECT_TRUE(platform::quiet(answer.error));
    EXPECT_TRUE(screens->log.empty());
}
