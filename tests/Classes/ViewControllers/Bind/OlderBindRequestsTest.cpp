// The older add-lock flow's requests against the lock service emulator: the service's clock, the
// install status of addresses and both registrations, the fields each sends, the arguments that send
// nothing, and the judged result every block gets once.
#include "Classes/Ble/AddLockerVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/ViewControllers/Bind/AddLockerProgressVCModel.h"
#include "Classes/ViewControllers/Bind/AddLockerRenameVCModel.h"
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

using namespace bind_test;
using lockservice::Form;

namespace {

// What one block heard.
struct OlderReply {
    // A count rather than a flag, so that a second call of the same block shows up as 2.
    int calls = 0;
    std::optional<Json> reply;
    platform::ErrorPtr error;
    // The returned block keeps a bare pointer to this object, so an OlderReply has to stay in
    // place, neither moved nor destroyed, until its request has been answered.
    AddLockerProgressVCModel::ReplyFinish handler() {
        return [this](std::optional<Json> body, platform::ErrorPtr judged) {
            ++calls;
            reply = std::move(body);
            error = std::move(judged);
        };
    }
};

class OlderBindRequestsTest : public BindTest {
  protected:
    // Runs until the block has been called, then a little longer for a second call.
    void settle(const int& calls) {
        // Gives up after 10 without failing the test, so a block that was never called is caught
        // only by the expectations that follow. A counter already above zero ends this wait at
        // once, leaving just the extra run below.
        runUntil([&] { return calls > 0; }, 10);
        runFor(0.5);
    }
    std::shared_ptr<AddLockerProgressVCModel> progress = AddLockerProgressVCModel::create();
};

}  // namespace

TEST_F(OlderBindRequestsTest, TheServerClockInMillisecondsAndAMissingTimeAsAFailure) {
    auto model = AddLockerVCModel::create();
    // The last three digits are not zero, so a time cut to whole seconds, 1700000000000, would
    // fail the comparison below.
    service.setReportedTime(1700000000999);
    int calls = 0;
    std::optional<std::int64_t> millis;
    platform::ErrorPtr error;
    // Shared by several requests in this test. Each call overwrites both the time and the error,
    // so nothing from an earlier answer can satisfy a later check.
    auto finish = [&](platform::Result<std::int64_t> time) {
        ++calls;
        millis = time ? std::optional(*time) : std::nullopt;
        error = time.error();
    };
    model->getServerTimeWithfinishBlock(finish);
    settle(calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(millis, 1700000000999);
    EXPECT_FALSE(error);
    EXPECT_EQ(lastForms["common/server/timestamp.do"].count("access_token"), 1u);

    // A success code alone is not enough: without "sys_time" in the data there is no time to hand
    // over, and the block gets an error instead of a zero.
    canned["common/server/timestamp.do"] = {
        {"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", Json::object()}};
    calls = 0;
    model->getServerTimeWithfinishBlock(finish);
    settle(calls);
    EXPECT_FALSE(millis);
    ASSERT_TRUE(error);
    // The message is read from the derived type, so the cast also checks that the error is a
    // judged result and not some other kind.
    const auto judged = std::dynamic_pointer_cast<const NetWorkRemindResult>(error);
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->message, NetWorkRemindResult::kUnusableReplyMessage);

    // Here the time comes as text, and the block must still get it as a number.
    canned["common/server/timestamp.do"] = {{"rlt_code", "KX0000"},
                                            {"data", {{"sys_time", "1700000000123"}}}};
    model->getServerTimeWithfinishBlock(finish);
    settle(calls);
    EXPECT_EQ(millis, 1700000000123);

    // A refusal by the service must also clear the time, which held 1700000000123 from the answer
    // before.
    canned["common/server/timestamp.do"] = {{"rlt_code", "SV0001"}, {"rlt_msg", "系统繁忙"}};
    calls = 0;
    model->getServerTimeWithfinishBlock(finish);
    settle(calls);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(millis);
    ASSERT_TRUE(error);
    EXPECT_NE(error->code, NetWorkRemindResult::kSuccess);

    // Without a block the request still goes and nothing is called.
    canned.erase("common/server/timestamp.do");
    model->getServerTimeWithfinishBlock(nullptr);
    runFor(1);
    // Four requests with a block and this one without make five.
    EXPECT_EQ(count("common/server/timestamp.do"), 5);
}

TEST_F(OlderBindRequestsTest, TheStatusQuerySendsTheAddressesJoinedAndNothingWithoutAList) {
    OlderReply asked;
    progress->requestForLockQryStatusWith(std::vector<std::string>{kBound, kFixed99, kUnknown},
                                          asked.handler());
    settle(asked.calls);
    EXPECT_EQ(asked.calls, 1);
    EXPECT_EQ(lastForms["blm/lock/qry_status.do"]["lock_nos"], "10.0.2.1,10.1.9.4,10.1.9.7");
    ASSERT_TRUE(asked.reply);
    // Three addresses were asked about but only two entries come back: the service leaves kUnknown
    // out instead of giving it a status.
    EXPECT_EQ(
        (*asked.reply)["data"],
        (Json::array({{{"lock_no", kBound}, {"status", "10"}}, {{"lock_no", kFixed99}, {"status", "99"}}})));
    // Unlike the clock request, which leaves the error null on success, this block gets a judged
    // result every time, so success is told by its code.
    ASSERT_TRUE(asked.error);
    EXPECT_EQ(asked.error->code, NetWorkRemindResult::kSuccess);

    // An empty list still sends "lock_nos"; the service refuses it.
    OlderReply empty;
    progress->requestForLockQryStatusWith(std::vector<std::string>{}, empty.handler());
    settle(empty.calls);
    EXPECT_EQ(count("blm/lock/qry_status.do"), 2);
    // Presence is checked before the value because operator[] adds a missing key with an empty
    // value, and the next line would then pass even if the field had not been sent.
    EXPECT_EQ(lastForms["blm/lock/qry_status.do"].count("lock_nos"), 1u);
    EXPECT_EQ(lastForms["blm/lock/qry_status.do"]["lock_nos"], "");
    ASSERT_TRUE(empty.reply);
    EXPECT_NE(empty.error->code, NetWorkRemindResult::kSuccess);

    OlderReply none;
    progress->requestForLockQryStatusWith(std::nullopt, none.handler());
    // Checked without running the loop first: the refusal comes back inside the call itself.
    EXPECT_EQ(none.calls, 1);
    EXPECT_FALSE(none.reply);
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->localizedDescription(), "参数不全");
    // Gives a request sent by mistake time to arrive, so that the count staying at 2 means
    // something.
    runFor(1);
    EXPECT_EQ(count("blm/lock/qry_status.do"), 2);
}

TEST_F(OlderBindRequestsTest, TheProgressScreensRegistrationSendsItsFieldsUnchanged) {
    // Sixteen bytes encode to 24 characters ending in "==", so the comparison below also shows
    // that these signs survive the form encoding.
    const Json fields = {{"lock_key", base64Encode(platform::Bytes(16, 3))},
                         {"hardware_version", "2"},
                         {"software_version", "15"},
                         {"lock_no", kFactory16},
                         {"remark_name", "车库门"}};
    OlderReply installed;
    progress->requestForAddLockWithParams(fields, installed.handler());
    settle(installed.calls);
    EXPECT_EQ(installed.calls, 1);
    ASSERT_TRUE(installed.reply);
    EXPECT_EQ((*installed.reply)["data"]["id"], "6");
    EXPECT_EQ(installed.error->code, NetWorkRemindResult::kSuccess);
    auto form = lastForms["blm/lock/install.do"];
    // The form was copied above, so looking up a key that was not sent adds it only to the copy
    // and fails the comparison with an empty value.
    for (const auto& [key, value] : fields.items()) EXPECT_EQ(form[key], value.get<std::string>()) << key;

    // The same lock again: the service's "KX3016" as the judged code; a transport failure without a reply.
    OlderReply again;
    progress->requestForAddLockWithParams(fields, again.handler());
    settle(again.calls);
    EXPECT_EQ(again.error->code, 3016);
    ASSERT_TRUE(again.reply);
    EXPECT_EQ((*again.reply)["rlt_code"], "KX3016");

    // Holds the answer back so that the test can replace it; the short run before the release lets
    // the request get that far.
    hold("blm/lock/install.do");
    OlderReply offline;
    progress->requestForAddLockWithParams(fields, offline.handler());
    runFor(0.1);
    release("blm/lock/install.do", Json());
    settle(offline.calls);
    EXPECT_EQ(offline.calls, 1);
    EXPECT_FALSE(offline.reply);
    EXPECT_EQ(offline.error->code, NetWorkRemindResult::kRequestFailed);
}

TEST_F(OlderBindRequestsTest, TheNameScreensRegistrationSendsTheKeyOnlyWhenGiven) {
    auto rename = AddLockerRenameVCModel::create();
    int calls = 0;
    platform::ErrorPtr error;
    auto finish = [&](platform::Status done) {
        ++calls;
        error = done.error();
    };
    rename->requestForAddLockWithToken("token", "7", "SN", kFactory16, "后门", "", finish);
    settle(calls);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(error);
    auto form = lastForms["blm/lock/install.do"];
    EXPECT_EQ(form["lock_no"], kFactory16);
    EXPECT_EQ(form["lock_name"], "后门");
    // An empty key means the field is left out, not sent empty.
    EXPECT_EQ(form.count("secretkey"), 0u);
    // Beside the two fields only the session's own.
    EXPECT_EQ(form.count("token"), 0u);
    EXPECT_EQ(form.count("userid"), 0u);

    const auto key = base64Encode(platform::Bytes(16, 9));
    calls = 0;
    // Empty values for the first three arguments do not stop the request; only the address and the
    // name are required, as the loop below shows.
    rename->requestForAddLockWithToken("", "", "", kFactory1, "侧门", key, finish);
    settle(calls);
    EXPECT_EQ(lastForms["blm/lock/install.do"]["secretkey"], key);
    // Looks in the service's own table, so the key is known to be stored as sent. Base64 text
    // holds no quote and can be joined into the query as it is.
    EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM lock_keys WHERE lock_key = '" + key + "'"), 1);

    // One argument is empty in each pair while the key is given, so each refusal is due to that
    // argument alone.
    for (const auto& [address, name] :
         std::vector<std::pair<std::string, std::string>>{{"", "名"}, {kFixed99, ""}}) {
        calls = 0;
        rename->requestForAddLockWithToken("", "", "", address, name, key, finish);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error->localizedDescription(), "参数不全");
    }
    runFor(1);
    // Just the two registrations above; neither refused call reached the service.
    EXPECT_EQ(count("blm/lock/install.do"), 2);
}
