/*
 * Exercises the password endpoints of the lock service emulator: setting the owner's function
 * password and the managers' custom password, viewing them, and reporting what the lock did with
 * them. Each test starts from a seeded service, signs an account in and sends forms. The command
 * in an answer is compared with a frame built separately through server_commands, and stored rows
 * are read by pwd/view.do or straight from the database. A password that was set is pending until
 * a failure report marks it failed, so such a report needs an earlier edit.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Json;
using lockservice::LockService;

namespace {

// Member 8 has a key without the right to manage, 9 a window that ended at second 1000, 10 the
// right to manage, and 11 is a user without a key. Lock 6 is not seeded here, which the test for
// an unknown lock depends on.
const Json kPasswordSeed =
    testing_support::SeedWorld(16)
        .users({{"8", "member"}, {"9", "expired"}, {"10", "manager"}, {"11", "stranger"}})
        .member("8")
        .member("9", {{"valid_from", "0"}, {"valid_until", "1000"}})
        .member("10", {{"allow_auth", "Y"}})
        .json();

// Texts the service refuses for a password the lock keeps, with the code it answers.
const std::pair<std::string, std::string> kUnfitPasswords[] = {
    {"12345", lockservice::kPwdBadPassword},
    {"12345a", lockservice::kPwdBadPassword},
    {"12345678901234567", lockservice::kPwdBadPassword},
    {"", lockservice::kPwdBadPassword},
    {"1234567890123", lockservice::kPwdTooLongForLock},
    {"1234567890123456", lockservice::kPwdTooLongForLock},
};

// The set-password frame the service should make for lock 5 (10.0.2.1).
std::optional<std::vector<std::uint8_t>> setPasswordFrame(server_commands::PasswordKind kind,
                                                          std::uint8_t slot, const std::string& digits) {
    // lock_id packs the four parts of the lock's address with the first in the highest byte: 0x0A
    // is 10, 0x00 is 0, 0x02 is 2 and 0x01 is 1. It must agree with the seeded lock, or no frame
    // will match.
    CMD_VALUES values;
    values.lock_id = 0x0A000201u;
    server_commands::Password expected;
    expected.kind = kind;
    expected.slot = slot;
    // The largest unsigned 32-bit value. The comparison requires the service to put the same end
    // into its command.
    expected.valid_until = 0xFFFFFFFFu;
    expected.digits = digits;
    return server_commands::setPassword(values, expected);
}

class PasswordRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override { service.seed(kPasswordSeed); }
    // This member hides the function of the same name in testing_support, so the call inside has
    // to be qualified.
    lockservice::Form signedIn(const std::string& account, lockservice::Form form) {
        return testing_support::signedIn(service, account, form);
    }
    // op_type "3" sets the function password and "2" the custom one. The view route numbers the
    // same two kinds differently, "0" and "1", so the values cannot be carried over from one route
    // to the other.
    Json edit(const std::string& account, const std::string& digits, const std::string& lockId = "5",
              const std::string& opType = "3") {
        return service.call(
            "pwd/edit.do",
            signedIn(account, {{"lock_id", lockId}, {"op_type", opType}, {"pwd_text", digits}}));
    }
    Json editCustom(const std::string& account, const std::string& digits) {
        return edit(account, digits, "5", "2");
    }
    // The custom passwords kept for lock 5: (state, text), oldest first.
    std::vector<std::pair<std::string, std::string>> customPasswords() {
        // Reads the table because the entries of the view's list carry no text. kind 1 is the
        // custom password; the filter keeps function passwords of the same lock out of the result.
        return service.withDatabase([](SQLite::Database& db) {
            SQLite::Statement q(
                db, "SELECT state, pwd_text FROM passwords WHERE lock_id = 5 AND kind = 1 ORDER BY id");
            std::vector<std::pair<std::string, std::string>> out;
            while (q.executeStep()) out.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
            return out;
        });
    }
    LockService service;
};

}  // namespace

TEST_F(PasswordRoutesTest, FunctionPasswordCommandIsTheLocksSetPassword) {
    // Twelve digits is the longest password accepted; the list of unfit ones has thirteen refused.
    auto answer = edit("owner", "123456789012");
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const auto& data = answer["data"];
    // The number in the answer is the slot in the frame: 0 for the function password, 1 for the
    // custom one.
    EXPECT_EQ(data["pwd_no"], "0");
    EXPECT_EQ(data["pwd_text"], "123456789012");
    EXPECT_EQ(base64Decode(data["command_val"].get<std::string>()),
              setPasswordFrame(server_commands::kFunctionPassword, 0, "123456789012"));
}

TEST_F(PasswordRoutesTest, PasswordsTheLockCannotTakeAreRefused) {
    // There are two limits. Five digits, seventeen digits, a letter or an empty text make a bad
    // password; thirteen and sixteen digits are well formed but more than the lock takes, and get
    // the other code.
    for (const auto& [digits, code] : kUnfitPasswords) {
        auto answer = edit("owner", digits);
        EXPECT_EQ(answer["rlt_code"], code) << digits;
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        EXPECT_FALSE(answer.contains("data"));
    }
    // Six digits is the shortest accepted length, one more than the refused "12345".
    EXPECT_EQ(edit("owner", "123456")["rlt_code"], "KX0000");
}

TEST_F(PasswordRoutesTest, OnlyTheOwnerSetsTheFunctionPassword) {
    // The member's key is current, so he is refused for not being the owner and not for his
    // window.
    EXPECT_EQ(edit("member", "123456")["rlt_code"], lockservice::kPwdNotAllowed);
    EXPECT_EQ(edit("owner", "123456", "6")["rlt_code"], lockservice::kPwdNoSuchLock);
    EXPECT_EQ(edit("owner", "123456", "5 OR 1=1")["rlt_code"], lockservice::kPwdParameterError);
    EXPECT_EQ(
        service.call("pwd/edit.do", {{"lock_id", "5"}, {"op_type", "3"}, {"pwd_text", "123456"}})["rlt_code"],
        "CM0001");
}

TEST_F(PasswordRoutesTest, FailureReportViewAndDeletion) {
    // The id is needed later for the deletion reports. The conversion to a string throws if the
    // edit was refused and gave no id.
    const std::string id = edit("owner", "123456")["data"]["id"];
    auto view = [&](const std::string& account) {
        return service.call("pwd/view.do", signedIn(account, {{"lock_id", "5"}, {"op_type", "0"}}));
    };
    auto list = view("owner")["data"]["list"];
    // Must stop the test on failure, since list[0] is read next.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], id);
    EXPECT_EQ(list[0]["state"], "pending");
    // The entries give state and id only as far as checked here; the text belongs beside the list,
    // in the data's own pwd_text.
    EXPECT_FALSE(list[0].contains("pwd_text"));

    // The function password is the owner's alone: a member in the window may not view it either.
    EXPECT_EQ(view("member")["rlt_code"], lockservice::kPwdNotAllowed);
    EXPECT_EQ(view("expired")["rlt_code"], lockservice::kPwdNotAllowed);

    // The report names the password by its slot, "0", and not by its id, so it finds whichever
    // function password is pending.
    auto fail = [&] {
        return service.call("pwd/fk_del_fail.do", signedIn("owner", {{"lock_id", "5"}, {"pwd_no", "0"}}));
    };
    EXPECT_EQ(fail()["rlt_code"], "KX0000");
    EXPECT_EQ(view("owner")["data"]["list"][0]["state"], "failed");
    // The first report left nothing pending in that slot, so repeating it is refused and changes
    // no state.
    EXPECT_EQ(fail()["rlt_code"], lockservice::kPwdNothingPending);

    // pwd_ids is a list parted by commas. One malformed entry refuses the whole report, even
    // though the first id is real.
    EXPECT_EQ(service.call("pwd/fk_del_success.do",
                           signedIn("owner", {{"lock_id", "5"}, {"pwd_ids", id + ",x"}}))["rlt_code"],
              lockservice::kPwdParameterError);
    // The lock was never asked to delete it: the report is refused.
    EXPECT_EQ(service.call("pwd/fk_del_success.do",
                           signedIn("owner", {{"lock_id", "5"}, {"pwd_ids", id}}))["rlt_code"],
              lockservice::kPwdNotDeleting);
    // Neither refused report removed the row or changed its state.
    EXPECT_EQ(view("owner")["data"]["list"][0]["state"], "failed");
}

TEST_F(PasswordRoutesTest, TheCustomPasswordIsAManagersAndStaysPendingWithItsText) {
    auto answer = editCustom("manager", "24681357");
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const auto& data = answer["data"];
    EXPECT_EQ(data["pwd_no"], "1");
    EXPECT_EQ(data["pwd_text"], "24681357");
    EXPECT_FALSE(data["id"].get<std::string>().empty());
    EXPECT_EQ(base64Decode(data["command_val"].get<std::string>()),
              setPasswordFrame(server_commands::kCustomPassword, 1, "24681357"));
    // Unlike the function password's view, this shows the row itself: state and text are both kept
    // while the lock's answer is awaited.
    EXPECT_EQ(customPasswords(), (std::vector<std::pair<std::string, std::string>>{{"pending", "24681357"}}));

    // Judged as the function password is; a member without the right and a lapsed one are refused.
    for (const auto& [digits, code] : kUnfitPasswords)
        EXPECT_EQ(editCustom("owner", digits)["rlt_code"], code) << digits;
    // The digits are valid in both calls, so the account is what gets them refused.
    EXPECT_EQ(editCustom("member", "123456")["rlt_code"], lockservice::kPwdNotAllowed);
    EXPECT_EQ(editCustom("expired", "123456")["rlt_code"], lockservice::kPwdNotAllowed);
    // Still the manager's one row: none of the refused edits stored anything.
    EXPECT_EQ(customPasswords().size(), 1u);

    // The lock's refusal, reported by its number, marks it failed; the function password is not touched.
    ASSERT_EQ(edit("owner", "123456")["rlt_code"], "KX0000");
    EXPECT_EQ(service.call("pwd/fk_del_fail.do",
                           signedIn("owner", {{"lock_id", "5"}, {"pwd_no", "1"}}))["rlt_code"],
              "KX0000");
    // The report named slot 1, so the custom password fails while the function password set just
    // before it stays pending.
    EXPECT_EQ(customPasswords()[0].first, "failed");
    auto functionPasswords =
        service.call("pwd/view.do", signedIn("owner", {{"lock_id", "5"}, {"op_type", "0"}}))["data"]["list"];
    ASSERT_EQ(functionPasswords.size(), 1u);
    EXPECT_EQ(functionPasswords[0]["state"], "pending");
}

TEST_F(PasswordRoutesTest, TheViewGivesTheNewestTextNotFailedToThoseWhoMaySetIt) {
    auto view = [&](const std::string& account, const std::string& opType) {
        return service.call("pwd/view.do", signedIn(account, {{"lock_id", "5"}, {"op_type", opType}}));
    };
    // Nothing set yet: an empty text.
    EXPECT_EQ(view("owner", "0")["data"]["pwd_text"], "");
    EXPECT_EQ(view("owner", "1")["data"]["pwd_text"], "");

    // A second edit does not overwrite the first. Both rows are kept, which makes the step back to
    // the earlier text possible below.
    ASSERT_EQ(edit("owner", "135792")["rlt_code"], "KX0000");
    ASSERT_EQ(edit("owner", "246801")["rlt_code"], "KX0000");
    ASSERT_EQ(editCustom("manager", "11223344")["rlt_code"], "KX0000");
    EXPECT_EQ(view("owner", "0")["data"]["pwd_text"], "246801");
    EXPECT_EQ(view("owner", "1")["data"]["pwd_text"], "11223344");
    // The lock refused the newest function password: the one before it is shown.
    ASSERT_EQ(service.call("pwd/fk_del_fail.do",
                           signedIn("owner", {{"lock_id", "5"}, {"pwd_no", "0"}}))["rlt_code"],
              "KX0000");
    // The failed "246801" is skipped and the newest text left is "135792", itself still pending:
    // the view asks that a password has not failed, not that the lock has confirmed it.
    EXPECT_EQ(view("owner", "0")["data"]["pwd_text"], "135792");
    // The failed password is passed over for the text but remains in the list.
    EXPECT_EQ(view("owner", "0")["data"]["list"].size(), 2u);

    // Rights by kind: the function password to the owner, the custom one to the managers.
    struct Case {
        const char* account;
        const char* opType;
        const char* code;
    };
    // The manager is let in to the custom password and not to the function password; the owner may
    // view both. An op_type of "2" is readable but unsupported here, while an empty one is a
    // parameter error.
    const Case cases[] = {
        {"owner", "0", "KX0000"},
        {"owner", "1", "KX0000"},
        {"manager", "0", lockservice::kPwdNotAllowed},
        {"manager", "1", "KX0000"},
        {"member", "0", lockservice::kPwdNotAllowed},
        {"member", "1", lockservice::kPwdNotAllowed},
        {"expired", "0", lockservice::kPwdNotAllowed},
        {"expired", "1", lockservice::kPwdNotAllowed},
        {"stranger", "0", lockservice::kPwdNotAllowed},
        {"stranger", "1", lockservice::kPwdNotAllowed},
        {"owner", "2", lockservice::kPwdUnsupportedType},
        {"owner", "", lockservice::kPwdParameterError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " op " + c.opType);
        auto answer = view(c.account, c.opType);
        EXPECT_EQ(answer["rlt_code"], c.code);
        // data must be present exactly when the answer is a success, so a refusal cannot carry a
        // password along.
        EXPECT_EQ(answer.contains("data"), std::string(c.code) == "KX0000");
    }
    EXPECT_EQ(service.call("pwd/view.do", {{"lock_id", "5"}, {"op_type", "0"}})["rlt_code"], "CM0001");
}

TEST_F(PasswordRoutesTest, ASeededFunctionPasswordIsTheOwnersToView) {
    // Adds lock 6 to the world SetUp seeded. The entry names no users, so signing in as owner
    // relies on the earlier seed still being in place.
    service.seed(
        {{"locks",
          {{{"lock_id", "6"}, {"address", "10.0.2.2"}, {"owner", "7"}, {"function_password", "13572468"}}}}});
    auto answer = service.call("pwd/view.do", signedIn("owner", {{"lock_id", "6"}, {"op_type", "0"}}));
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_EQ(answer["data"]["pwd_text"], "13572468");
    // A seeded password is "set" at once, since no command to a lock is awaiting an answer.
    EXPECT_EQ(answer["data"]["list"][0]["state"], "set");
}
