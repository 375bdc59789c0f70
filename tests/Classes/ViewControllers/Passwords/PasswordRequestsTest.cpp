// The password request models against the lock service emulator in process: the request model of
// locks of kind "1" (field sets, the missing-argument answer, blocks without a screen, overlapping
// calls) and the one-time history request with its rows, its empty answers and its failure.

#include <gtest/gtest.h>

#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWVCmodel.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "tests/Classes/ViewControllers/Passwords/PasswordsTestSupport.h"

namespace {

using lockservice::Form;
using lockservice::Json;

// Every answer a block got.
struct Answer {
    // Empty when the request failed, so a test tells success from failure by this field before it
    // reads any data.
    std::optional<Json> reply;
    // Set on success too: the tests expect a non-null result whose isSuccess() is true there, so a
    // non-null pointer alone does not mean failure.
    NetWorkRemindResultPtr error;
};

// Gives the request model a password to work on: number 1 of the offline lock 4, put into the
// service on top of the base seed. Blocks made by record() append to `answers`, which the tests
// then read by index.
class PasswordRequestsTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        // Has to run first: it seeds the users and locks, signs the owner in and creates `nav`,
        // whose root screen is handed to the model below.
        PasswordsTest::SetUp();
        // The window starts at the fixture's clock and lasts a week: 1767830400000 - 1767225600000
        // = 604800000 ms, or 7 days of 86400000 ms.
        service.seed({{"keypad_passwords",
                       {{{"lock_id", "4"},
                         {"pwd_no", "1"},
                         {"pwd_type", "3"},
                         {"pwd_text", "13572468"},
                         {"valid_time_start", 1767225600000},
                         {"valid_time_end", 1767830400000}}}}});
        model->setCurrentViewController(nav->viewControllers().front());
    }
    // Each block captures the fixture and appends one entry when it runs, so `answers` follows the
    // order in which the blocks ran, and its size shows a block that ran twice or not at all.
    HFBleSendPWVCModel::FinishBlock record() {
        return [this](service::Answer answer) {
            // Keeps the answer in both forms, the JSON if there is one and the result that
            // service::refusal makes of it, so a test can check that they agree.
            answers.push_back(
                {answer ? std::optional<Json>(*answer) : std::nullopt, service::refusal(answer)});
        };
    }
    // The session fields the request layer adds to every request.
    Form withSession(Form form) {
        // value() throws when no token is stored, so this helper works only while somebody is
        // signed in.
        form["access_token"] = SaveUserDataHelp::storedToken().value();
        form["user_id"] = "7";
        form["phone_sn"] = "SN";
        return form;
    }

    std::shared_ptr<HFBleSendPWVCModel> model = std::make_shared<HFBleSendPWVCModel>();
    std::vector<Answer> answers;
};

}  // namespace

TEST_F(PasswordRequestsTest, TheFieldsOfTheFourOperations) {
    // The lock argument "3" and the "lock_id" of the extra fields differ on purpose; the form
    // expected below shows which of the two is sent.
    model->requestForPWDEditWithlock_id(
        "3", "0", {{"lock_id", "4"}, {"mobile", "13900001111"}, {"pwd_user_name", "小李"}}, record());
    model->requestForLongTimeValidPWWithlock_id("4", "4",
                                                {{"valid_time_start", 1767225600000},
                                                 {"valid_time_end", 1767312000000},
                                                 {"pwd_user_mobile", "13900001111"},
                                                 {"pwd_user_name", "租客"}},
                                                record());
    // Asked for before the delete that follows, since the service can only reveal a password that
    // still exists.
    model->requestForBrowsePWWithlock_id("4", "1", record());
    model->requestForDeleteLongTimeValidPWWithlock_id("4", "1", record());
    ui.settle();
    // Stops the test here if an answer is lacking, because the checks below index into the vector.
    ASSERT_EQ(answers.size(), 4u);
    // appendParams is copied last: its "lock_id" wins.
    EXPECT_EQ(
        lastForms["pwd/edit.do"],
        withSession(
            {{"lock_id", "4"}, {"op_type", "0"}, {"mobile", "13900001111"}, {"pwd_user_name", "小李"}}));
    // Numbers go as their decimal text.
    EXPECT_EQ(lastForms["pwd/edit_allocate.do"], withSession({{"lock_id", "4"},
                                                              {"pwd_type", "4"},
                                                              {"valid_time_start", "1767225600000"},
                                                              {"valid_time_end", "1767312000000"},
                                                              {"pwd_user_mobile", "13900001111"},
                                                              {"pwd_user_name", "租客"}}));
    // Deleting and revealing send three fields of their own.
    for (const char* path : {"pwd/pwd_no.do", "pwd/disable.do"})
        EXPECT_EQ(lastForms[path], withSession({{"lock_id", "4"}, {"pwd_no", "1"}})) << path;

    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.reply);
        ASSERT_TRUE(answer.error);
        EXPECT_TRUE(answer.error->isSuccess()) << answer.reply->dump();
    }
    // get() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the test.
    const auto& oneTime = (*answers[0].reply)["data"]["pwd_text"].get<std::string>();
    EXPECT_EQ(oneTime.size(), 10u);
    // Index 2 is the third call, the reveal: the answers are expected in the order of the calls.
    EXPECT_EQ((*answers[2].reply)["data"]["pwd_text"], "13572468");
    // Asks the service directly, past the model, to show that the delete changed its data and did
    // not merely answer with success.
    EXPECT_EQ(serviceCall("owner", "pwd/pwd_no.do", {{"lock_id", "4"}, {"pwd_no", "1"}})["rlt_code"],
              lockservice::kPwdNoSuchPassword);
}

TEST_F(PasswordRequestsTest, AMissingArgumentOrSessionSendsNothing) {
    struct Case {
        // The second argument goes out under a different field in each call: "op_type" for the
        // edit, "pwd_type" for the allocation, "pwd_no" for the delete and the reveal.
        std::string lockId, second;
        bool token;
    };
    // Copied before the loop, because the last row takes the stored token away.
    const auto token = SaveUserDataHelp::storedToken();
    // Each row lacks exactly one thing: the lock id, the second argument or the token. A failing
    // row therefore points at one check.
    for (const auto& c : std::vector<Case>{{"", "1", true}, {"4", "", true}, {"4", "1", false}}) {
        SaveUserDataHelp::saveUserMessage(c.token ? token : std::nullopt, "token");
        // Emptied for each row, so that the size of 4 below counts this row's calls alone.
        answers.clear();
        model->requestForPWDEditWithlock_id(c.lockId, c.second, {{"mobile", "13900001111"}}, record());
        model->requestForLongTimeValidPWWithlock_id(c.lockId, c.second, Json(), record());
        model->requestForDeleteLongTimeValidPWWithlock_id(c.lockId, c.second, record());
        model->requestForBrowsePWWithlock_id(c.lockId, c.second, record());
        // Answered at once, before the loop runs.
        ASSERT_EQ(answers.size(), 4u);
        for (const auto& answer : answers) {
            EXPECT_FALSE(answer.reply);
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.error->message, "参数不全");
            EXPECT_EQ(answer.error->description, "参数不全");
            EXPECT_FALSE(answer.error->isSuccess());
        }
    }
    // Gives a request that was queued by mistake the chance to go out; without this the empty
    // `paths` would prove nothing.
    ui.settle();
    EXPECT_TRUE(paths.empty());
}

TEST_F(PasswordRequestsTest, RepliesAreJudgedAndAMissingBlockStillSends) {
    // Without a block the request goes and changes the service.
    model->requestForDeleteLongTimeValidPWWithlock_id("4", "1", nullptr);
    ui.settle();
    // One entry shows that the request went out once although nobody waits for its answer.
    EXPECT_EQ(paths, std::vector<std::string>{"pwd/disable.do"});
    EXPECT_EQ(serviceCall("owner", "pwd/pwd_no.do", {{"lock_id", "4"}, {"pwd_no", "1"}})["rlt_code"],
              lockservice::kPwdNoSuchPassword);

    // A refusal: the service's code and message; a failed transfer: the transport's.
    model->requestForBrowsePWWithlock_id("4", "1", record());
    // Only the delete is held, so the reveal is answered first and lands at index 0, the delete at
    // index 1.
    hold("pwd/disable.do");
    model->requestForDeleteLongTimeValidPWWithlock_id("4", "1", record());
    ui.settle();
    // Releasing with a null reply plays the failed transfer: the model has to report
    // kRequestFailed, not a refusal by the service.
    release("pwd/disable.do", Json());
    ui.settle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[0].reply);
    // Password 1 went with the delete at the top of this test, so the reveal is refused.
    EXPECT_EQ(answers[0].error->serverCode, lockservice::kPwdNoSuchPassword);
    EXPECT_EQ(answers[0].error->message, "密码不存在");
    EXPECT_EQ(answers[0].error->code, NetWorkRemindResult::kServerFailure);
    EXPECT_FALSE(answers[1].reply);
    EXPECT_EQ(answers[1].error->code, NetWorkRemindResult::kRequestFailed);
    EXPECT_EQ(answers[1].error->message, "网络请求出错啦!");
}

TEST_F(PasswordRequestsTest, ACallWhileTheSameURLIsPendingGetsOneAnswerToo) {
    // Held before the first call, so that call is still pending when the other two are made.
    hold("pwd/pwd_no.do");
    model->requestForBrowsePWWithlock_id("4", "1", record());
    model->requestForBrowsePWWithlock_id("4", "1", record());  // the same fields: the same reply
    model->requestForBrowsePWWithlock_id("3", "1", record());  // other fields: nothing
    ui.settle();
    // One held request for three calls: neither the repeat nor the call for lock 3 reached the
    // service.
    ASSERT_EQ(held["pwd/pwd_no.do"].size(), 1u);
    // Released without a reply of the test's own, the request gets the service's real one, as the
    // revealed text below shows.
    release("pwd/pwd_no.do");
    ui.settle();
    ASSERT_EQ(answers.size(), 3u);
    // The first call and its repeat share the single reply, and each block runs once with it.
    for (int i : {0, 1}) {
        ASSERT_TRUE(answers[i].reply);
        EXPECT_EQ((*answers[i].reply)["data"]["pwd_text"], "13572468");
        EXPECT_TRUE(answers[i].error->isSuccess());
    }
    // The call with other fields must not be given lock 4's password; it fails instead, and its
    // block still runs.
    EXPECT_FALSE(answers[2].reply);
    EXPECT_EQ(answers[2].error->code, NetWorkRemindResult::kRequestFailed);
    EXPECT_EQ(paths.size(), 1u);
}

namespace {

// Drives the history request for lock 3 with the root screen as the model's current one. issueTo()
// makes the rows at the service, load() fetches them and leaves the outcome in the fields below.
class OneTimeHistoryRequestTest : public passwords_test::PasswordsTest {
  protected:
    void SetUp() override {
        PasswordsTest::SetUp();
        // Cast to the base screen class, through which the tests reach the HUD and the list of
        // running requests.
        host = std::dynamic_pointer_cast<BaseViewController>(nav->viewControllers().front());
        model->setCurrentViewController(host);
    }
    void issueTo(const std::string& mobile, const std::string& name) {
        // A fatal assertion in a helper returns from the helper only, so the calling test goes on
        // after a failed issue.
        ASSERT_EQ(serviceCall("owner", "pwd/edit.do",
                              {{"lock_id", "3"},
                               {"op_type", "0"},
                               {"mobile", mobile},
                               {"pwd_user_name", name}})["rlt_code"],
                  "KX0000");
    }
    // Asks for a page; the answer and whether the alert was up when the block ran.
    void load(const std::string& page = "1", const std::string& lockId = "3") {
        // With nobody signed in the token goes in as an empty string, which lets a test use load()
        // for the missing-token case as well.
        model->requestForOneTimePWListWith(
            SaveUserDataHelp::storedToken().value_or(""), lockId, page, "10",
            [this](platform::Result<HFSendOneTimePWVCmodel::Rows> got) {
                ++calls;
                // A failure leaves an empty list here, so rows of an earlier load cannot pass for
                // the new answer.
                rows = got.valueOr({});
                error = got ? nullptr : std::dynamic_pointer_cast<const NetWorkRemindResult>(got.error());
                // Has to be read inside the block: once load() has settled, an alert raised after
                // the block would already be up.
                alertInBlock = !ui.alertText().empty();
            });
        ui.settle();
    }

    std::shared_ptr<BaseViewController> host;
    std::shared_ptr<HFSendOneTimePWVCmodel> model = std::make_shared<HFSendOneTimePWVCmodel>();
    HFSendOneTimePWVCmodel::Rows rows;
    NetWorkRemindResultPtr error;
    // Counts the runs of the block, so that a second answer to one request shows.
    int calls = 0;
    bool alertInBlock = false;
};

}  // namespace

TEST_F(OneTimeHistoryRequestTest, RowsComeInTheServicesOrderWithTheirTexts) {
    // Issued at 08:00 and valid for 2 hours, so it ends at 10:00. The next is issued at 11:00 and
    // read at 11:30, which leaves 1 hour 30 minutes of its time until 13:00.
    issueTo("13900001111", "小李");
    runFor(3 * 3600);
    issueTo("13900002222", "小王");
    runFor(1800);
    // Put up by hand so that the check after the load can see that the answer took it down.
    host->showHUB();
    load();
    EXPECT_FALSE(host->xtHud());
    EXPECT_EQ(lastForms["pwd/once_his_list.do"],
              (Form{{"access_token", SaveUserDataHelp::storedToken().value()},
                    {"lock_id", "3"},
                    {"current_page", "1"},
                    {"page_size", "10"},
                    {"user_id", "7"},
                    {"phone_sn", "SN"}}));
    EXPECT_FALSE(error);
    ASSERT_EQ(rows.size(), 2u);
    // The service lists the newest first, and the model keeps that order.
    EXPECT_EQ(rows[0]->user_mobile, "13900002222");
    EXPECT_EQ(rows[0]->user_name, "小王");
    // "1" marks the row that is still valid and "0" the one that has run out, the reverse of what
    // the field's name suggests.
    EXPECT_EQ(rows[0]->expired_status, "1");
    EXPECT_EQ(rows[0]->valid_time_des, "剩余 1小时30分钟");
    EXPECT_EQ(rows[1]->user_name, "小李");
    EXPECT_EQ(rows[1]->expired_status, "0");
    EXPECT_EQ(rows[1]->valid_time_des, "01-01/10:00");  // ended at 10:00 in Shanghai
    EXPECT_TRUE(rows[1]->Id);
    EXPECT_EQ(HFSendOneTimePWVCmodel::paraseDataFor(Json::array()).size(), 0u);
}

TEST_F(OneTimeHistoryRequestTest, EmptyRowsAndMissingArgumentsGiveNoneMissingRowsFail) {
    // An empty list is none; a reply without its list of rows fails as one that is not JSON.
    for (const Json& data : {Json{{"rows", Json::array()}}, Json::object(), Json()}) {
        Json reply = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}};
        // The null value stands for a reply with no "data" key at all, which differs from an empty
        // object.
        if (!data.is_null()) reply["data"] = data;
        canned["pwd/once_his_list.do"] = reply;
        // A leftover row, so that an empty list afterwards proves that the block ran and replaced
        // it.
        rows = {std::make_shared<HFOneTimePWDataModel>()};
        load();
        // False for the object without rows and for the null value alike; these two have to fail
        // with an alert.
        const bool listed = data.contains("rows");
        EXPECT_TRUE(rows.empty()) << reply.dump();
        EXPECT_EQ(static_cast<bool>(error), !listed) << reply.dump();
        if (listed) EXPECT_EQ(ui.alertText(), "") << reply.dump();
        else EXPECT_NE(ui.alertText().find("请求异常，请稍后重试！"), std::string::npos) << reply.dump();
        // Closes whatever alerts are up, so the next round starts without one; it also ends if a
        // press does not succeed.
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
    }
    // The loads above did send requests, so the record and the counter start afresh for the calls
    // that must send none.
    paths.clear();
    calls = 0;
    for (const auto& [page, lockId] :
         std::vector<std::pair<std::string, std::string>>{{"", "3"}, {"1", ""}}) {
        load(page, lockId);
        EXPECT_TRUE(rows.empty());
        EXPECT_FALSE(error);
    }
    SaveUserDataHelp::saveUserMessage(std::optional<std::string>(), "token");
    load();
    // Two calls with an empty argument and one without a token: the block ran for each of them.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(paths.empty());
}

TEST_F(OneTimeHistoryRequestTest, AFailureReachesTheBlockBeforeItsAlert) {
    signIn("member", "9");  // holds a key, manages nothing
    load();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rows.empty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "无权操作该门锁");
    // Together with the alert text checked next, this fixes the order: at the time of the block no
    // alert was up, afterwards there is one.
    EXPECT_FALSE(alertInBlock);
    EXPECT_EQ(ui.alertText(), alert("无权操作该门锁"));
    // A request that has ended, even in failure, must be off the screen's list.
    EXPECT_TRUE(host->requestUrls().empty());
}

TEST_F(OneTimeHistoryRequestTest, ARequestOfAScreenThatWentAwayShowsNothing) {
    // A screen of its own on top of the root, because the root cannot be popped.
    auto screen = platform::ui::ViewController::create<HFBaseViewController>();
    nav->push(screen, false);
    model->setCurrentViewController(screen);
    // Keeps the request pending, so that load() returns without an answer and the screen can go
    // while it waits.
    hold("pwd/once_his_list.do");
    load();
    ASSERT_EQ(held["pwd/once_his_list.do"].size(), 1u);
    EXPECT_EQ(screen->requestUrls().size(), 1u);
    nav->pop(false);
    // The pop drops the stack's reference and this drops the test's own; while the test held one,
    // the screen could not be destroyed.
    screen.reset();
    ui.settle();
    // The block is answered with a failure when the screen goes, without waiting for the service.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NetWorkRemindResult::kRequestFailed);
    // The late reply must not run the block a second time, so the count stays at 1.
    release("pwd/once_his_list.do");
    ui.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ui.alertText(), "");
}
