// The voice and push reminder settings of the lock service emulator: who may read and change them, the
// JSON the edits take, and what a refused edit leaves.
#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/LockSettingsRoutes.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Json;
using lockservice::LockService;

namespace {

// Lock 5: owner 7, manager 8, member 9, a manager whose window ended 10; 11 holds nothing. Lock 6: owner 8.
const Json kSettingsSeed =
    testing_support::SeedWorld("2")
        .users({{"8", "manager"}, {"9", "member"}, {"10", "expired"}, {"11", "stranger"}})
        .member("8", {{"valid_from", "1000"}, {"allow_auth", "Y"}})
        .member("9", {{"valid_from", "1000"}})
        .member("10", {{"valid_from", "0"}, {"valid_until", "1000"}, {"allow_auth", "Y"}})
        .lock("6", "10.0.2.2", "2", {{"owner", "8"}})
        .json();

// The two kinds of edit carry their JSON in different form fields: params_conf for voice, msg_conf
// for push. Leaving the field out is a parameter error, while a field that is there but unusable
// is a bad configuration.
constexpr const char* kVoiceEdit = "lock/lock_voice_config_edit.do";
constexpr const char* kVoiceList = "lock/lock_voice_config_list.do";
constexpr const char* kPushList = "lock/lock_push_config_list.do";
constexpr const char* kPushEdit = "lock/lock_push_config_edit.do";

// gtest builds a new fixture, and with it a new LockService, for each test, so an edit made in one
// test cannot reach another. The helpers call, code and push go through the routes as some
// account; voice reads the database instead.
class LockSettingsRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override { service.seed(kSettingsSeed); }
    // Signs the account in and sends the form that signedIn returns. A request without a session
    // has to go to service.call directly, as the CM0001 checks do.
    Json call(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, testing_support::signedIn(service, account, form));
    }
    // The conversion throws when rlt_code is missing or not a string, so a malformed answer fails
    // the test instead of being compared.
    std::string code(const std::string& account, const std::string& path, lockservice::Form form) {
        return call(account, path, std::move(form))["rlt_code"].get<std::string>();
    }
    // Reads past the routes, so no account or right is involved. An unedited lock comes back here
    // with every key at "Y", whereas the list route leaves data out for it; the refusal test
    // relies on this to recognise an unchanged lock.
    Json voice(std::int64_t lockId) {
        return service.withDatabase(
            [&](SQLite::Database& db) { return lockservice::voiceConfigOf(db, lockId); });
    }
    // Push settings depend on the caller, so they are read through the route as that account,
    // which must hold a current key of the lock. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    Json push(const std::string& account, const std::string& lockId = "5") {
        auto answer = call(account, kPushList, {{"lock_id", lockId}});
        EXPECT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
        return answer["data"];
    }
    // Builds the state of settings nobody has changed, from either key list. Tests take this
    // object and set the edited keys to "N", so a key that changed by accident shows up in the
    // comparison as well.
    static Json allYes(const auto& keys) {
        Json out = Json::object();
        for (const char* key : keys) out[key] = "Y";
        return out;
    }
    LockService service;
};

}  // namespace

TEST_F(LockSettingsRoutesTest, AManagerSetsTheVoiceSettingsInAnyOrderAndMissingKeysKeepTheirValues) {
    EXPECT_EQ(voice(5), allYes(lockservice::kVoiceConfigKeys));
    // Pretty-printed, keys in another order, one left out.
    const std::string pretty = "{\n  \"lock_no_power\" : \"N\",\n\t\"operation\":\"N\" ,\"card_add\": \"Y\"}";
    ASSERT_EQ(code("owner", kVoiceEdit, {{"lock_id", "5"}, {"params_conf", pretty}}), "KX0000");
    // The second edit names only lock_broken. The two "N" values of the owner's edit must survive
    // it, which shows that an edit is merged into what is stored and does not reset the unnamed
    // keys to "Y".
    ASSERT_EQ(code("manager", kVoiceEdit, {{"lock_id", "5"}, {"params_conf", R"({"lock_broken":"N"})"}}),
              "KX0000");
    // Three keys end at "N", two from the owner's edit and one from the manager's. card_add was
    // sent as "Y", the value it already had.
    auto expected = allYes(lockservice::kVoiceConfigKeys);
    expected["lock_no_power"] = "N";
    expected["operation"] = "N";
    expected["lock_broken"] = "N";
    EXPECT_EQ(voice(5), expected);
    // Lock 6 was seeded beside lock 5 and stays at its defaults, so an edit reaches just the lock
    // it names.
    EXPECT_EQ(voice(6), allYes(lockservice::kVoiceConfigKeys));
}

TEST_F(LockSettingsRoutesTest, VoiceEditsThatAreRefusedChangeNothing) {
    struct Case {
        const char* account;
        lockservice::Form form;
        const char* code;
    };
    // A valid edit, so a row that uses it is refused for its account or its lock_id and not for
    // the configuration.
    const std::string ok = R"({"operation":"N"})";
    // The rows go from the account to the lock id to the configuration. "5 OR 1=1" must be refused
    // whole and not read as 5. Values are the strings "Y" and "N" exactly, so "n" and false both
    // fail. In the row with card_add and door_no_close both values are valid, so the second key is
    // what gets it refused; the push edits treat a key they do not know differently. Text after
    // the closing brace also spoils the JSON.
    const Case cases[] = {
        {"member", {{"lock_id", "5"}, {"params_conf", ok}}, lockservice::kSettingsNotAllowed},
        {"expired", {{"lock_id", "5"}, {"params_conf", ok}}, lockservice::kSettingsNotAllowed},
        {"stranger", {{"lock_id", "5"}, {"params_conf", ok}}, lockservice::kSettingsNotAllowed},
        {"owner", {{"lock_id", "99"}, {"params_conf", ok}}, lockservice::kSettingsNoSuchLock},
        {"owner", {{"lock_id", "5 OR 1=1"}, {"params_conf", ok}}, lockservice::kSettingsParameterError},
        {"owner", {{"lock_id", "5"}}, lockservice::kSettingsParameterError},
        {"owner", {{"params_conf", ok}}, lockservice::kSettingsParameterError},
        {"owner", {{"lock_id", "5"}, {"params_conf", "operation=N"}}, lockservice::kSettingsBadConfig},
        {"owner", {{"lock_id", "5"}, {"params_conf", R"(["N"])"}}, lockservice::kSettingsBadConfig},
        {"owner",
         {{"lock_id", "5"}, {"params_conf", R"({"operation":"n"})"}},
         lockservice::kSettingsBadConfig},
        {"owner",
         {{"lock_id", "5"}, {"params_conf", R"({"operation":false})"}},
         lockservice::kSettingsBadConfig},
        {"owner",
         {{"lock_id", "5"}, {"params_conf", R"({"card_add":"N","door_no_close":"N"})"}},
         lockservice::kSettingsBadConfig},
        {"owner",
         {{"lock_id", "5"}, {"params_conf", R"({"operation":"N"} x)"}},
         lockservice::kSettingsBadConfig},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code(c.account, kVoiceEdit, c.form), c.code) << c.account << " " << Json(c.form).dump();
    // Read once after all the rows: had the refused edit with two keys been applied up to its bad
    // one, card_add would now be "N".
    EXPECT_EQ(voice(5), allYes(lockservice::kVoiceConfigKeys));
    EXPECT_EQ(service.call(kVoiceEdit, {{"lock_id", "5"}, {"params_conf", ok}})["rlt_code"], "CM0001");
}

TEST_F(LockSettingsRoutesTest, KeyHoldersReadTheVoiceSettingsAsStoredWithoutDataUntilTheFirstEdit) {
    // Success without data is how the route tells a lock that has no stored configuration, so a
    // reader has to supply the defaults himself.
    auto untouched = call("member", kVoiceList, {{"lock_id", "5"}});
    EXPECT_EQ(untouched["rlt_code"], "KX0000");
    EXPECT_FALSE(untouched.contains("data")) << untouched.dump();

    // The first edit stores all five keys, the unnamed ones at their "Y".
    ASSERT_EQ(code("owner", kVoiceEdit, {{"lock_id", "5"}, {"params_conf", R"({"operation":"N"})"}}),
              "KX0000");
    auto expected = allYes(lockservice::kVoiceConfigKeys);
    expected["operation"] = "N";
    // Reading needs a current key and no more: the plain member gets the same answer as the owner,
    // though his edits are refused.
    for (const char* account : {"owner", "manager", "member"}) {
        auto answer = call(account, kVoiceList, {{"lock_id", "5"}});
        EXPECT_EQ(answer["rlt_code"], "KX0000") << account;
        EXPECT_EQ(answer["data"], expected) << account;
    }

    // A configuration lacking a key is answered as it is stored; an empty one as never edited.
    service.withDatabase([](SQLite::Database& db) {
        lockservice::storeVoiceConfig(db, 5, {{"operation", "Y"}, {"card_add", "N"}, {"extra", "N"}});
    });
    // Neither the missing keys are filled in nor the unknown one shown: of the three stored
    // entries, operation and card_add come back and extra is dropped.
    EXPECT_EQ(call("member", kVoiceList, {{"lock_id", "5"}})["data"],
              (Json{{"operation", "Y"}, {"card_add", "N"}}));
    service.withDatabase([](SQLite::Database& db) { lockservice::storeVoiceConfig(db, 5, Json::object()); });
    EXPECT_FALSE(call("member", kVoiceList, {{"lock_id", "5"}}).contains("data"));

    struct Case {
        const char* account;
        lockservice::Form form;
        const char* code;
    };
    // The same codes as for edits, with one difference in who is let in: the plain member is not
    // among the refused. The empty form in the last row stands for a request without a lock_id.
    const Case refusals[] = {
        {"expired", {{"lock_id", "5"}}, lockservice::kSettingsNotAllowed},
        {"stranger", {{"lock_id", "5"}}, lockservice::kSettingsNotAllowed},
        {"owner", {{"lock_id", "99"}}, lockservice::kSettingsNoSuchLock},
        {"owner", {{"lock_id", "5 OR 1=1"}}, lockservice::kSettingsParameterError},
        {"owner", {}, lockservice::kSettingsParameterError},
    };
    for (const auto& c : refusals)
        EXPECT_EQ(code(c.account, kVoiceList, c.form), c.code) << c.account << " " << Json(c.form).dump();
    EXPECT_EQ(service.call(kVoiceList, {{"lock_id", "5"}})["rlt_code"], "CM0001");
}

// A plain member may change push settings, unlike voice settings, because they are his own for
// that lock and nobody else's change with them.
TEST_F(LockSettingsRoutesTest, PushSettingsBelongToTheCallerAndTheLock) {
    EXPECT_EQ(push("member"), allYes(lockservice::kPushConfigKeys));
    // An unknown key is passed over, a key left out keeps its value, the text may be pretty-printed.
    const std::string conf =
        "{\n  \"lock_no_network\" : \"N\",\n  \"user_delete\" : \"N\",\n  \"extra\" : 3\n}";
    // The value 3 of the unknown key is not judged either; the "Y" or "N" rule is applied to the
    // known keys.
    ASSERT_EQ(code("member", kPushEdit, {{"lock_id", "5"}, {"msg_conf", conf}}), "KX0000");
    // Puts user_delete back to "Y" and does not name lock_no_network, which must stay "N". That
    // leaves one key different from the defaults.
    ASSERT_EQ(code("member", kPushEdit, {{"lock_id", "5"}, {"msg_conf", R"({"user_delete":"Y"})"}}),
              "KX0000");
    auto expected = allYes(lockservice::kPushConfigKeys);
    expected["lock_no_network"] = "N";
    EXPECT_EQ(push("member"), expected);
    // Another key holder of the same lock and the owner of lock 6 both still have their defaults.
    EXPECT_EQ(push("owner"), allYes(lockservice::kPushConfigKeys));
    EXPECT_EQ(push("manager", "6"), allYes(lockservice::kPushConfigKeys));
}

TEST_F(LockSettingsRoutesTest, PushRequestsThatAreRefusedChangeNothing) {
    struct Case {
        const char* account;
        const char* path;
        lockservice::Form form;
        const char* code;
    };
    const std::string ok = R"({"lock_exit":"N"})";
    // The last row pairs a valid lock_exit with a null lock_broken: one bad value refuses the
    // whole edit, so lock_exit must not be stored. An empty lock_id is a parameter error, while a
    // well-formed number with no lock behind it has its own code.
    const Case cases[] = {
        {"expired", kPushList, {{"lock_id", "5"}}, lockservice::kSettingsNotAllowed},
        {"stranger", kPushList, {{"lock_id", "5"}}, lockservice::kSettingsNotAllowed},
        {"owner", kPushList, {{"lock_id", "99"}}, lockservice::kSettingsNoSuchLock},
        {"owner", kPushList, {{"lock_id", ""}}, lockservice::kSettingsParameterError},
        {"expired", kPushEdit, {{"lock_id", "5"}, {"msg_conf", ok}}, lockservice::kSettingsNotAllowed},
        {"stranger", kPushEdit, {{"lock_id", "5"}, {"msg_conf", ok}}, lockservice::kSettingsNotAllowed},
        {"owner", kPushEdit, {{"lock_id", "5"}}, lockservice::kSettingsParameterError},
        {"owner", kPushEdit, {{"lock_id", "5"}, {"msg_conf", "Y"}}, lockservice::kSettingsBadConfig},
        {"owner",
         kPushEdit,
         {{"lock_id", "5"}, {"msg_conf", R"({"lock_exit":"1"})"}},
         lockservice::kSettingsBadConfig},
        {"owner",
         kPushEdit,
         {{"lock_id", "5"}, {"msg_conf", R"({"lock_exit":"N","lock_broken":null})"}},
         lockservice::kSettingsBadConfig},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code(c.account, c.path, c.form), c.code)
            << c.account << " " << c.path << Json(c.form).dump();
    // The malformed edits were sent by the owner, so it is his settings that would show a
    // lock_exit taken from one of them.
    EXPECT_EQ(push("owner"), allYes(lockservice::kPushConfigKeys));
    EXPECT_EQ(service.call(kPushList, {{"lock_id", "5"}})["rlt_code"], "CM0001");
}
