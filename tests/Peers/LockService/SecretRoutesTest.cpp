// The lock service's side of renewing a lock's secret: the reset command for the owner, and the
// registration of the lock's new key, which drops the keypad passwords made under the old one.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/SecretRoutes.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Protocol/BleCmdCodec.h"
#include "Utils/Base64.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;
using lockservice::LockService;
namespace sc = server_commands;

namespace {

// 16 bytes encode to 24 characters ending in "==", the padding that the unpadded case below cuts
// off.
const std::string kRenewedKey = base64Encode(platform::Bytes(16, 0x3C));

// Each helper signs the account in for its own request, so a test can switch between accounts
// freely. Results are checked twice: in the route's answer, and by reading the database directly,
// which shows what a refusal left behind.
class SecretRoutesTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        // This leaves three rows in passwords and four in keypad_passwords, the counts the refusal
        // test expects to find again. Keypad password 11 exists on both locks, so a deletion that
        // went by number without the lock would be noticed.
        service.seed(
            testing_support::SeedWorld("2")
                .users({{"8", "member"}, {"11", "stranger"}})
                .member("8")
                .lock("6", "10.0.2.2", "1", {{"owner", "11"}})
                // Lock 5: a custom password waiting for deletion, a function password; lock 6:
                // a custom one.
                .table("password_deletions", {{{"lock_id", "5"}, {"pwd_no", 3}},
                                              {{"lock_id", "5"}, {"pwd_no", 0}, {"kind", 0}},
                                              {{"lock_id", "6"}, {"pwd_no", 4}}})
                // One-time and period passwords of both locks.
                .table("keypad_passwords",
                       {{{"lock_id", "5"}, {"pwd_no", "11"}, {"pwd_type", "1"}},
                        {{"lock_id", "5"}, {"pwd_no", "12"}, {"pwd_type", "3"}, {"pwd_text", "135790"}},
                        {{"lock_id", "5"}, {"pwd_no", "13"}, {"pwd_type", "4"}},
                        {{"lock_id", "6"}, {"pwd_no", "11"}, {"pwd_type", "4"}}}));
    }

    Json as(const std::string& account, const std::string& path, Form form) {
        return service.call(path, testing_support::signedIn(service, account, form));
    }
    // The op_type of "0" selects the reset command, and the same value selects its trail in
    // issuedCommands below.
    Json command(const std::string& account, const std::string& lockId = "5") {
        return as(account, "command/get_command.do", {{"lock_id", lockId}, {"op_type", "0"}});
    }
    // The key is sent exactly as given, which lets a test send a malformed one.
    Json registerKey(const std::string& account, const std::string& lockId, const std::string& key) {
        return as(account, "lock/reset.do", {{"lock_id", lockId}, {"lock_key", key}});
    }
    std::optional<std::string> keyOf(std::int64_t lockId) {
        return service.withDatabase([&](SQLite::Database& db) { return lockservice::lockKeyOf(db, lockId); });
    }
    std::int64_t count(const std::string& sql) { return testing_support::numberIn(service, sql); }

    LockService service;
};

TEST_F(SecretRoutesTest, OwnerGetsTheResetPacketForTheLocksAddressKeptInTheTrail) {
    auto answer = command("owner");
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_EQ(answer["data"]["lock_id"], "5");
    auto bytes = base64Decode(answer["data"]["command_val"].get<std::string>());
    ASSERT_TRUE(bytes);
    CMD_VALUES values;
    values.lock_id = 0x0A000201;
    // The expected packet is built from the lock id alone and compared byte for byte, so nothing
    // in it may vary from one request to the next.
    EXPECT_EQ(*bytes, sc::resetSecret(values));
    // The trail holds exactly one entry, the same bytes the owner received.
    EXPECT_EQ(lockservice::issuedCommands(service, 5, "0"), std::vector<platform::Bytes>{*bytes});
    EXPECT_TRUE(lockservice::issuedCommands(service, 5).empty());  // the opening trail is apart
}

// Only the owner renews; a refusal is the service's own code, issues nothing and stores nothing.
TEST_F(SecretRoutesTest, AnyoneButTheOwnerIsRefused) {
    struct Case {
        const char* account;
        const char* lockId;
        const char* code;
    };
    // A lock that exists but is another's (6) and one that does not exist (99) get different
    // codes. "5x" must not be read as 5.
    const Case cases[] = {
        {"member", "5", lockservice::kSecretNotOwner},
        {"stranger", "5", lockservice::kSecretNotOwner},
        {"owner", "6", lockservice::kSecretNotOwner},
        {"owner", "99", lockservice::kSecretNoSuchLock},
        {"owner", "5x", lockservice::kSecretParameterError},
        {"owner", "", lockservice::kSecretParameterError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.lockId);
        // Both routes refuse with the same codes. The key sent is a well-formed one, so the
        // refusal comes from the caller or the lock id and not from the key.
        for (const auto& answer :
             {command(c.account, c.lockId), registerKey(c.account, c.lockId, kRenewedKey)}) {
            EXPECT_EQ(answer["rlt_code"], c.code) << answer.dump();
            EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        }
    }
    // Counted once after all twelve refused requests: no command and no key was stored, and the
    // passwords are as many as SetUp made.
    EXPECT_EQ(count("SELECT COUNT(*) FROM issued_commands"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lock_keys"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM keypad_passwords"), 4);
}

TEST_F(SecretRoutesTest, RegisteredKeyReplacesTheRecordAndDropsTheKeypadPasswords) {
    // Beforehand lock 5 has a custom and a function password and three keypad passwords; of these
    // only the function password may remain.
    auto answer = registerKey("owner", "5", kRenewedKey);
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    EXPECT_EQ(keyOf(5), kRenewedKey);
    // The function password of lock 5 stays, as do every password of lock 6 and the history of the
    // one-time passwords sent.
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 5 AND kind = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 5 AND kind = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM keypad_passwords WHERE lock_id = 5"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 6"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM keypad_passwords WHERE lock_id = 6"), 1);
    // One row, though lock 5 had three keypad passwords: only the one of type "1" entered the
    // history, and it outlives the password itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM one_time_password_history WHERE lock_id = 5"), 1);

    // A second, different key takes the place of the first. One row in lock_keys shows that it was
    // replaced and not added beside it.
    const auto second = base64Encode(platform::Bytes(16, 0x7E));
    ASSERT_EQ(registerKey("owner", "5", second)["rlt_code"], "KX0000");
    EXPECT_EQ(keyOf(5), second);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lock_keys"), 1);
}

// A key that is not the standard Base64 of 16 bytes is refused and changes nothing.
TEST_F(SecretRoutesTest, OnlyTheBase64OfSixteenBytesIsAKey) {
    // A good key goes in first, so that there is one a bad key could wrongly overwrite.
    ASSERT_EQ(registerKey("owner", "5", kRenewedKey)["rlt_code"], "KX0000");
    // 17 bytes encode to 24 characters just as 16 do, so the length of the text alone cannot tell
    // a key; the decoded size has to be checked. 15 bytes give 20 characters.
    const std::string bad[] = {
        "",
        base64Encode(platform::Bytes(15, 1)),
        base64Encode(platform::Bytes(17, 1)),
        kRenewedKey.substr(0, kRenewedKey.size() - 2),  // unpadded
        " " + kRenewedKey,  // a stray character the application's decoder would skip
        "!!!!",
    };
    // Seeded after the good registration, which would have dropped these passwords. They are what
    // a refused key must leave alone.
    service.seed({{"password_deletions", {{{"lock_id", "5"}, {"pwd_no", 9}}}},
                  {"keypad_passwords", {{{"lock_id", "5"}, {"pwd_no", "21"}, {"pwd_type", "4"}}}}});
    for (const auto& key : bad) {
        SCOPED_TRACE(key);
        auto answer = registerKey("owner", "5", key);
        EXPECT_EQ(answer["rlt_code"], lockservice::kSecretBadKey) << answer.dump();
        EXPECT_EQ(answer["rlt_msg"], "门锁密钥格式错误");
    }
    EXPECT_EQ(keyOf(5), kRenewedKey);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passwords WHERE lock_id = 5 AND pwd_no = 9"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM keypad_passwords WHERE lock_id = 5"), 1);
}

}  // namespace
