// Forms no client of ours sends, across the emulator's routes: text that is not UTF-8, windows beyond
// the caller's own key, fields against their rules. Each is refused with the route's own error and
// leaves every table as it was.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <tuple>
#include <vector>

#include "Peers/LockService/AccountEditRoutes.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/CardRoutes.h"
#include "Peers/LockService/GatewayRoutes.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/MemberRoutes.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/SmsCodeRoutes.h"
#include "Platform/Foundation/Text.h"
#include "Utils/Base64.h"
#include "tests/Peers/LockService/RouteTestClock.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;

namespace {

using route_test::kDay;
using route_test::kNow;

// The routes take times as milliseconds in text, while this file's arithmetic is in seconds: one
// second past kNow is millis(kNow + 1). A bound that falls between two seconds has to be written
// out by hand, as the window test does with keyEnd * 1000 + 1.
std::string millis(std::int64_t seconds) {
    return std::to_string(seconds * 1000);
}

Json user(const char* id, const char* account, const char* mobile) {
    return {{"user_id", id},
            {"account", account},
            {"password", std::string("pw-") + account},
            {"name", account},
            {"mobile", mobile}};
}

// A key's window is held in seconds here, whereas the seeded keypad password holds its window in
// milliseconds; mixing the two would put a key's end far off. The window runs from a day before
// kNow to 30 days after it, and the window test repeats that sum for its edges, so change both
// together. User 7, the lock's owner, is the giver.
Json member(const char* id, const char* allowAuth) {
    return {{"user_id", id},
            {"allow_auth", allowAuth},
            {"valid_from", kNow - kDay},
            {"valid_until", kNow + 30 * kDay},
            {"from_user_id", "7"}};
}

// The tests share one pattern: seed a small world, send a form that differs from an acceptable one
// in a single respect, and compare the text of the tables before and after. The base class
// supplies the service and the signed-in call.
class HostileFormTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        // The cases lean on these rows by number. User 12 holds no key of lock 5, so it can be the
        // receiver of a new one; the two factory rows carry the numbers that node/add.do and
        // lock/add.do send; and the two fixed codes are the ones sendSmsCode and the registrations
        // use. Changing a value here means changing it in the forms, or a case may be refused for
        // another reason than the one it names.
        service.seed({{"users",
                       {user("7", "owner", "13900000007"), user("8", "manager", "13900000008"),
                        user("9", "member", "13900000009"), user("12", "newcomer", "13900000012")}},
                      {"locks",
                       {{{"lock_id", "5"},
                         {"address", "10.0.2.1"},
                         {"kind", 2},
                         {"owner", "7"},
                         {"comu_status", "00"},
                         {"members", {member("8", "Y"), member("9", "N")}}}}},
                      {"keypad_passwords",
                       {{{"lock_id", "5"},
                         {"pwd_no", "1"},
                         {"pwd_type", "3"},
                         {"pwd_text", "123456"},
                         {"valid_time_start", kNow * 1000},
                         {"valid_time_end", (kNow + kDay) * 1000}}}},
                      {"gateways", {{{"node_id", "1"}, {"node_no", "10.1.3.1"}, {"owner", "7"}}}},
                      {"gateway_factory", {{{"node_no", "10.9.0.1"}}}},
                      {"lock_factory", {{{"address", "10.1.9.9"}}}},
                      {"fixed_image_code", "AB12"},
                      {"fixed_sms_code", "123456"}});
    }

    // Every row of every table but the sessions (each call signs in anew), as text.
    std::string tables() {
        return service.withDatabase([](SQLite::Database& db) {
            std::string out;
            // The tables are read from the schema, so a table added later is compared without a
            // change here. The fixed order makes two snapshots of the same data equal as text.
            SQLite::Statement names(db,
                                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sessions'"
                                    " AND name NOT LIKE 'sqlite_%' ORDER BY name");
            while (names.executeStep()) {
                const auto name = names.getColumn(0).getString();
                out += "[" + name + "]";
                // A table name cannot be bound as a parameter, hence the quoting and joining.
                // Ordering by rowid needs tables that have one: a table declared WITHOUT ROWID
                // would make this statement fail.
                SQLite::Statement rows(db, "SELECT * FROM \"" + name + "\" ORDER BY rowid");
                while (rows.executeStep()) {
                    for (int i = 0; i < rows.getColumnCount(); ++i) {
                        const auto column = rows.getColumn(i);
                        // NULL is spelled out because it would otherwise read as empty text, and a
                        // change from one to the other would go unseen.
                        out += column.isNull() ? std::string("null") : column.getString();
                        // The bar ends each column, so "ab" next to "c" does not read the same as
                        // "a" next to "bc".
                        out += '|';
                    }
                    out += '\n';
                }
            }
            return out;
        });
    }

    struct Case {
        const char* account;  // "" for a route without a session
        const char* path;
        Form form;
        const char* code;
    };
    // Each case is refused with its code and changes no table.
    void expectRefused(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            // The forms hold bytes that are not UTF-8, and the JSON library's default dump throws
            // on them. The replace handler puts a substitute character there, so the trace can be
            // printed.
            SCOPED_TRACE(std::string(c.path) + " " + Json(c.form).dump(-1, ' ', false,
                                                                       Json::error_handler_t::replace));
            // Taken anew for each case, so a change made by one case is reported against that case
            // and not against those after it. The sign-in inside call happens after this point,
            // which is why the snapshot leaves the sessions out.
            const auto before = tables();
            // The test is on the first character: an empty account name is a lone terminator,
            // which is false, and the form then goes out without a session.
            const auto answer = *c.account ? call(c.account, c.path, c.form) : service.call(c.path, c.form);
            // A reply without a code reads as empty text and fails the comparison instead of
            // throwing, and the remaining cases still run.
            EXPECT_EQ(answer.value("rlt_code", ""), c.code) << answer.dump(-1, ' ', false,
                                                                           Json::error_handler_t::replace);
            EXPECT_FALSE(answer.value("rlt_msg", "").empty());
            EXPECT_EQ(tables(), before);
        }
    }

    // Sends the number an SMS code, as the registration screen asks for it.
    void sendSmsCode(const std::string& mobile) {
        // The sign from this first reply has to go into the second request, so the two calls
        // cannot be swapped.
        const auto sign = service.call("system/reg_sign", {})["data"]["sign"].get<std::string>();
        // A failed ASSERT leaves only this helper; the calling test goes on, and its registrations
        // would then fail in turn.
        ASSERT_EQ(service.call("common/sms/send_with_image",
                               {{"mobile", mobile}, {"sign", sign}, {"image_code", "AB12"}})["rlt_code"],
                  "KX0000");
    }

    const std::string kKey = base64Encode(platform::Bytes(16, 3));
};

}  // namespace

// Each route family has its own parameter error, so the expected code varies with the path. The
// register case expects that error although this test has sent its number no SMS code.
TEST_F(HostileFormTest, TextThatIsNotUtf8IsRefusedWithTheRoutesParameterError) {
    // Neither byte can occur anywhere in UTF-8, so the text is broken wherever it is placed, also
    // after the digits of a mobile number.
    const std::string bad = "\xFF\xFE";
    // Adds a valid one-day window to a copy of the form, so the text stays the only thing wrong.
    // The field names are passed in because the routes differ: auth_time_start for keys,
    // valid_time_start for passwords and cards.
    const auto window = [](Form form, const char* start, const char* end) {
        form[start] = millis(kNow);
        form[end] = millis(kNow + kDay);
        return form;
    };
    std::vector<Case> cases = {
        {"member", "common/user/edit.do", {{"name", bad}}, lockservice::kCodeParameterError},
        {"member", "lock/edit.do", {{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", bad}},
         lockservice::kListParameterError},
        {"owner", "lock/nick_edit.do", {{"lock_id", "5"}, {"type", "P"}, {"to_user_id", "9"}, {"nickname", bad}},
         lockservice::kCardParameterError},
        {"owner", "lock/auth.do",
         window({{"lock_id", "5"},
                 {"op_type", "0"},
                 {"mobile", "13900000012"},
                 {"allow_auth", "N"},
                 {"remark_user_name", bad}},
                "auth_time_start", "auth_time_end"),
         lockservice::kAuthParameterError},
        {"owner", "lock/auth_edit.do",
         window({{"lock_id", "5"}, {"rcv_id", "9"}, {"remark_user_name", bad}}, "auth_time_start",
                "auth_time_end"),
         lockservice::kAuthParameterError},
        {"owner", "pwd/edit.do",
         {{"lock_id", "5"}, {"op_type", "0"}, {"mobile", "13900000012"}, {"pwd_user_name", bad}},
         lockservice::kPwdParameterError},
        {"owner", "pwd/edit.do", {{"lock_id", "5"}, {"op_type", "0"}, {"mobile", "1390000001" + bad}},
         lockservice::kPwdParameterError},
        {"owner", "pwd/edit_allocate.do",
         window({{"lock_id", "5"}, {"pwd_type", "4"}, {"pwd_user_mobile", "13900000012"}, {"pwd_user_name", bad}},
                "valid_time_start", "valid_time_end"),
         lockservice::kPwdParameterError},
        {"owner", "lock/auth_device.do",
         window({{"lock_id", "5"}, {"op_type", "0"}, {"key", "123"}, {"pwd_no", "3"}, {"remark_name", bad}},
                "valid_time_start", "valid_time_end"),
         lockservice::kCardParameterError},
        {"", "common/user/register",
         {{"mobile", "13900000099"}, {"verify_code", "123456"}, {"password", "secret12"}, {"name", bad}},
         lockservice::kCodeParameterError},
        {"owner", "node/add.do",
         {{"node_no", "10.9.0.1"}, {"remark_name", bad}, {"region_code", "110108"}, {"address", "1号楼"}},
         lockservice::kGatewayParameterError},
        {"owner", "node/edit.do",
         {{"node_id", "1"}, {"op_type", "1"}, {"remark_name", "客厅"}, {"region_code", "110108"}, {"address", bad}},
         lockservice::kGatewayParameterError},
        {"owner", "lock/add.do", {{"lock_no", "10.1.9.9"}, {"remark_name", bad}, {"lock_key", kKey}},
         lockservice::kBindParameterError},
        // A field's name counts as much as its value.
        {"owner", "lock/edit.do", {{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", "前门"}, {bad, "x"}},
         lockservice::kListParameterError},
    };
    // Stray, cut, overlong and surrogate sequences.
    for (const std::string broken : {"\x80", "\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        cases.push_back({"member", "common/user/edit.do", {{"name", "名" + broken}}, lockservice::kCodeParameterError});
    // The last broken sequence, F4 90 80 80, would stand for U+110000, one past the highest code
    // point. Each follows a whole character, so a check of the start of the text alone would miss
    // it.
    expectRefused(cases);

    // Text of every plane is taken.
    const std::string name = "名字😀é";
    // The name mixes characters of three and four bytes, so a check that refused everything beyond
    // the basic plane would fail here.
    ASSERT_EQ(call("member", "common/user/edit.do", {{"name", name}})["rlt_code"], "KX0000");
    EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM users WHERE name = '" + name + "'"), 1);
}

// Refusals come first and run against the seeded rows; the accepted windows follow and do change
// the tables, each building on the one before.
TEST_F(HostileFormTest, AWindowGivenReachesNoFurtherThanTheGiversOwnKey) {
    // The manager's key runs from a day ago to 30 days ahead; 2100 is the service's unlimited end.
    const auto keyStart = kNow - kDay, keyEnd = kNow + 30 * kDay;
    const std::string unlimited = std::to_string(lockservice::kUnlimitedEndMillis);
    const auto grant = [](std::string start, std::string end) {
        return Form{{"lock_id", "5"},         {"op_type", "0"},     {"mobile", "13900000012"},
                    {"allow_auth", "N"},      {"auth_time_start", start}, {"auth_time_end", end}};
    };
    // Without a pwd_no the form asks for a new password; the next helper sends the same route the
    // number of the seeded one, so both ways of setting a window are held to the giver's key.
    const auto period = [](std::string start, std::string end) {
        return Form{{"lock_id", "5"}, {"pwd_type", "4"}, {"valid_time_start", start}, {"valid_time_end", end}};
    };
    const auto periodEdit = [](std::string start, std::string end) {
        return Form{{"lock_id", "5"},          {"pwd_no", "1"},         {"pwd_type", "3"},
                    {"valid_time_start", start}, {"valid_time_end", end}};
    };
    // The number can be replaced so that the owner's accepted card differs from the one the
    // manager adds just before it.
    const auto card = [](std::string start, std::string end, std::string number = "305419896") {
        return Form{{"lock_id", "5"},          {"op_type", "0"},       {"key", number}, {"pwd_no", "3"},
                    {"remark_name", "新卡"}, {"valid_time_start", start}, {"valid_time_end", end}};
    };
    using namespace lockservice;
    // The edges are tight: one millisecond past the key's end is refused, as is one second before
    // its start. In the manager's reversed window both ends lie inside his key, so only their
    // order is at fault. For a card, an end equal to the start is refused as well.
    expectRefused({
        {"manager", "lock/auth.do", grant(millis(kNow), unlimited), kAuthOutsideOwnWindow},
        {"manager", "pwd/edit_allocate.do", period(millis(kNow), unlimited), kPwdOutsideOwnWindow},
        {"manager", "pwd/edit_allocate.do", periodEdit(millis(kNow), unlimited), kPwdOutsideOwnWindow},
        {"manager", "lock/auth_device.do", card(millis(kNow), unlimited), kCardOutsideOwnWindow},
        // Its last second and its first are the edges.
        {"manager", "lock/auth_device.do", card(millis(kNow), std::to_string(keyEnd * 1000 + 1)),
         kCardOutsideOwnWindow},
        {"manager", "pwd/edit_allocate.do", period(millis(keyStart - 1), millis(kNow)), kPwdOutsideOwnWindow},
        {"manager", "lock/auth_device.do", card(millis(keyStart - 1), millis(kNow)), kCardOutsideOwnWindow},
        // An end before the start, whoever gives it.
        {"manager", "lock/auth_device.do", card(millis(kNow + kDay), millis(kNow)), kCardBadWindow},
        {"owner", "lock/auth_device.do", card(millis(kNow), millis(kNow)), kCardBadWindow},
        {"owner", "lock/auth.do", grant(millis(kNow + kDay), millis(kNow)), kAuthBadWindow},
        {"owner", "pwd/edit_allocate.do", period(millis(kNow + kDay), millis(kNow)), kPwdBadWindow},
    });

    // The manager's whole window is his to give; the owner's reaches to 2100.
    const std::vector<std::tuple<const char*, const char*, Form>> taken = {
             {"manager", "lock/auth.do", grant(millis(keyStart), millis(keyEnd))},
             {"manager", "pwd/edit_allocate.do", period(millis(keyStart), millis(keyEnd))},
             {"manager", "pwd/edit_allocate.do", periodEdit(millis(keyStart), millis(keyEnd))},
             {"manager", "lock/auth_device.do", card(millis(keyStart), millis(keyEnd))},
             {"owner", "pwd/edit_allocate.do", period(millis(kNow), unlimited)},
             {"owner", "pwd/edit_allocate.do", periodEdit(millis(kNow), unlimited)},
             {"owner", "lock/auth_device.do", card(millis(kNow), unlimited, "42")},
    };
    for (const auto& [account, path, form] : taken) {
        const auto answer = call(account, path, form);
        EXPECT_EQ(answer["rlt_code"], "KX0000") << account << " " << path << " " << answer.dump();
    }
}

// Each rule is checked by taking a form the route would otherwise accept and replacing one field,
// then sending the same bad values to every route listed for that field.
TEST_F(HostileFormTest, AFieldKeepsOneRuleInEveryRouteThatTakesIt) {
    using namespace lockservice;
    const Form handover = {{"lock_id", "5"},           {"mobile", "13900000008"}, {"rcv_house_id", "WO1"},
                           {"operator_code", "OP01"},  {"house_code", "HC-1"},    {"house_id", "H-1"},
                           {"room_code", "R-1"},       {"region_code", "310115"}, {"address", "世纪大道1号"}};
    // Works on a copy, so the base forms stay as they are and calls can be nested. It sets or
    // overwrites a field but cannot remove one.
    const auto with = [](Form form, const char* key, std::string value) {
        form[key] = std::move(value);
        return form;
    };
    // The lock number is blanked, not taken out, and the gateway's number put in, which turns the
    // lock's handover into the gateway's.
    const Form gatewayHandover = with(with(handover, "node_id", "1"), "lock_id", "");
    const Form gateway = {{"node_no", "10.9.0.1"}, {"remark_name", "书房"}, {"region_code", "110108"},
                          {"address", "1号楼"}};
    const Form oneTime = {{"lock_id", "5"}, {"op_type", "0"}, {"mobile", "13900000012"}};
    const Form period = {{"lock_id", "5"},
                         {"pwd_type", "4"},
                         {"pwd_user_mobile", "13900000012"},
                         {"valid_time_start", millis(kNow)},
                         {"valid_time_end", millis(kNow + kDay)}};
    const Form registration = {{"mobile", "13900000099"}, {"verify_code", "123456"}, {"password", "secret12"}};
    // Sent before the snapshots begin. The refused registrations in between must leave the code
    // usable, since the accepted one at the end depends on it.
    sendSmsCode("13900000099");
    std::vector<Case> cases;
    // A mobile number: 11 digits from a 1.
    for (const char* mobile : {"abc", "1390000001x", "139000000123", "23900000012", "１３９００００００１２"}) {
        // The bad numbers each miss the rule in one way: a letter in the last place, twelve
        // digits, a first digit of 2. The last is in full-width digits, which look right but are
        // not ASCII.
        cases.push_back({"owner", "pwd/edit.do", with(oneTime, "mobile", mobile), kPwdParameterError});
        cases.push_back({"owner", "pwd/edit_allocate.do", with(period, "pwd_user_mobile", mobile), kPwdParameterError});
        cases.push_back({"owner", "node/transfer.do", with(gatewayHandover, "mobile", mobile), kGatewayParameterError});
        // This route has a separate error for the mobile number; its bad region code below gets
        // the general parameter error.
        cases.push_back({"owner", "lock/transfer.do", with(handover, "mobile", mobile), kAuthBadMobile});
        // The registration form has no name of its own, so one is added here to leave the number
        // as the only fault.
        cases.push_back({"", "common/user/register", with(with(registration, "name", "新人"), "mobile", mobile),
                         kCodeParameterError});
    }
    // A region code: none, or six digits.
    for (const char* region : {"abc", "11010", "1101080", "11010x", " 110108"}) {
        // Five digits, seven digits and a leading blank are all refused, so the code is neither
        // padded nor trimmed into shape.
        cases.push_back({"owner", "node/add.do", with(gateway, "region_code", region), kGatewayParameterError});
        cases.push_back({"owner", "node/edit.do", with(with(with(gateway, "node_id", "1"), "op_type", "1"),
                                                       "region_code", region),
                         kGatewayParameterError});
        cases.push_back({"owner", "node/transfer.do", with(gatewayHandover, "region_code", region),
                         kGatewayParameterError});
        cases.push_back({"owner", "lock/transfer.do", with(handover, "region_code", region), kAuthParameterError});
        cases.push_back({"owner", "lock/edit.do", {{"lock_id", "5"}, {"op_type", "1"}, {"region_code", region},
                                                   {"address", "1号楼"}},
                         kListParameterError});
    }
    // An account's name: not blank, at most 45 UTF-16 units.
    for (const auto& name : {std::string(10000, 'x'), std::string(46, 'x'), std::string(44, 'x') + "😀",
                             std::string(" \t")}) {
        // The third name is 45 characters but 44 + 2 = 46 UTF-16 units, since the emoji takes a
        // pair; counting characters would let it through.
        cases.push_back({"", "common/user/register", with(registration, "name", name), kCodeParameterError});
        // A readable name that breaks the rule gets its own error here, unlike text that is not
        // UTF-8, which gets the parameter error on this same route.
        cases.push_back({"member", "common/user/edit.do", {{"name", name}}, kNameInvalid});
    }
    expectRefused(cases);

    // The longest name is taken by both.
    const std::string longest = std::string(43, 'x') + "😀";
    // 43 + 2 = 45 units, exactly the limit. Should the constant change, the test stops here and
    // does not go on to blame the routes.
    ASSERT_EQ(platform::text::utf16Length(longest), kMaxNickNameLength);
    EXPECT_EQ(service.call("common/user/register", with(registration, "name", longest))["rlt_code"], "KX0000");
    EXPECT_EQ(call("member", "common/user/edit.do", {{"name", longest}})["rlt_code"], "KX0000");
}
