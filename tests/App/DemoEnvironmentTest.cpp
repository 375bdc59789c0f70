/*
 * Checks the demo world: the seed it is built from, the lock service loaded with that seed, and
 * the environment that runs the service together with simulated locks and a gateway. Some tests
 * seed a service directly and call it by path inside the process; others start the whole
 * environment and look at its port, its folder, its devices or the simulated radio. Most seeds are
 * made for one fixed moment in milliseconds, from which the expected key windows are worked out.
 * Where the service itself judges whether something has ended, the test first moves the loop's
 * clock to that moment.
 */
#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "tests/support/LoopbackHttpBackend.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "Utils/ServiceURL.h"
#include "tests/Peers/LockSim/LockTestPhone.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

class DemoEnvironmentTest : public testing_support::LockAppTest {};

TEST_F(DemoEnvironmentTest, TheSeedIsFixed) {
    // The moment is handed in rather than read from a clock, so the expected times can be worked
    // out from it.
    const std::int64_t now = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(now);
    const auto& user = seed["users"][0];
    EXPECT_EQ(user["mobile"], "13800138000");
    EXPECT_EQ(user["password"], "lock2026");
    const auto& lock = seed["locks"][0];
    EXPECT_EQ(lock["name"], "前门");
    EXPECT_EQ(lock["remark_name"], "前门");
    EXPECT_EQ(lock["address"], "10.1.2.3");
    EXPECT_EQ(lock["lock_kind"], "2");
    EXPECT_EQ(lock["default_flag"], "N");
    // The owner's key window, in seconds.
    EXPECT_EQ(lock["members"][0]["user_id"], "1");
    // The window opens a day before the seed's moment and closes 365 days after it: (1800000000000
    // - 86400000) / 1000 = 1799913600, and 1800000000 + 365 * 86400 = 1831536000.
    EXPECT_EQ(lock["members"][0]["valid_from"], std::to_string((now - 86'400'000) / 1000));
    EXPECT_EQ(lock["members"][0]["valid_until"], std::to_string((now + 365 * 86'400'000LL) / 1000));
}

// The free number registered with the demo's fixed image code and SMS code.
void registerTheFreeNumber(lockservice::LockService& service) {
    // The steps depend on each other: the sign obtained here goes with the image code to request
    // the SMS, and the SMS code then goes into the registration.
    const auto sign = service.call("system/reg_sign", {})["data"]["sign"].get<std::string>();
    auto sent = service.call("common/sms/send_with_image", {{"mobile", DemoEnvironment::kFreeMobile},
                                                            {"sign", sign},
                                                            {"image_code", DemoEnvironment::kImageCode}});
    // A failed assertion leaves this helper and not the test that called it; returning here keeps
    // a registration without a sent code from adding a second, misleading failure.
    ASSERT_EQ(sent["rlt_code"], "KX0000") << sent.dump();
    auto registered = service.call("common/user/register", {{"mobile", DemoEnvironment::kFreeMobile},
                                                            {"verify_code", DemoEnvironment::kSmsCode},
                                                            {"password", "newpass88"},
                                                            {"name", "新用户"}});
    EXPECT_EQ(registered["rlt_code"], "KX0000") << registered.dump();
}

TEST_F(DemoEnvironmentTest, EveryCodeIsFixedAndTheFreeNumberRegisters) {
    lockservice::LockService service;
    service.seed(DemoEnvironment::seed(1'800'000'000'000));
    registerTheFreeNumber(service);
}

// A demo started on the database another demo of the same seed and moment kept lists what that one
// listed, and issues the fixed codes, which the service keeps only in memory.
TEST_F(DemoEnvironmentTest, ADemoOnASeededDatabaseHoldsItsRecordsAndItsCodes) {
    // Declared before the demos, so it is destroyed after them and the database file outlives the
    // demo that was started on it.
    const testing_support::TempDir kept;
    const auto file = kept.path() / "seeded.sqlite";
    // Signs in anew and returns the data part of the list alone, so that access tokens, which
    // belong to one sign-in, stay out of the comparison.
    const auto listed = [](lockservice::LockService& service) {
        const auto form = testing_support::signedIn(service, DemoEnvironment::kMobile, {}, DemoEnvironment::kPassword);
        return service.call("lock/list.do", form)["data"];
    };
    nlohmann::json first;
    {
        DemoEnvironment demo;
        // Both demos get the same moment, because the listed key windows are derived from it and
        // would otherwise differ.
        demo.seedAtMillis = 1'800'000'000'000;
        ASSERT_TRUE(demo.start()) << demo.error();
        // The copy is made while the first demo is running, since its folder is deleted when it
        // ends. It is also made before the list is read, so the sign-in done for that reading is
        // not part of the copied records.
        demo.service()->withDatabase([&](SQLite::Database& db) {
            SQLite::Database copy(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Called without a page count, the step copies the whole database at once.
            SQLite::Backup(copy, db).executeStep();
        });
        first = listed(*demo.service());
    }
    DemoEnvironment demo;
    demo.seedAtMillis = 1'800'000'000'000;
    demo.seededDatabase = file;
    ASSERT_TRUE(demo.start()) << demo.error();
    EXPECT_EQ(listed(*demo.service()), first);
    // Registering needs the image code and the SMS code, so it shows that a demo started from a
    // copied database has set them up again.
    registerTheFreeNumber(*demo.service());
}

TEST_F(DemoEnvironmentTest, StartsTheServiceAndTheLockAndCleansUp) {
    // Kept outside the inner scope so that the path can still be checked once the demo has been
    // destroyed.
    std::filesystem::path folder;
    {
        DemoEnvironment demo;
        ASSERT_TRUE(demo.start()) << demo.error();
        folder = demo.folder();
        EXPECT_TRUE(std::filesystem::exists(folder / "lockservice.sqlite"));
        // Starting the demo also points the application at it: the address the application would
        // use is the demo's own.
        EXPECT_EQ(serviceBaseURL(), demo.baseURL());
        // Finding the text at position 0 makes this a prefix check. The port after it is left
        // open, as it may differ from run to run.
        EXPECT_EQ(demo.baseURL().rfind("http://127.0.0.1:", 0), 0u);
        ASSERT_TRUE(demo.lock());
        EXPECT_EQ(demo.lock()->ipString(), "10.1.2.3");
        EXPECT_EQ(demo.lock()->engine().state().lockType, 16);
        const auto& wifi = demo.lock()->engine().state();
        ASSERT_EQ(wifi.visibleNetworks.size(), 2u);
        EXPECT_EQ(wifi.visibleNetworks[0].ssid, "Home-5G");
        EXPECT_EQ(wifi.visibleNetworks[0].password, "home-2026");
        EXPECT_EQ(wifi.wifiLinkDelay, 5);
        EXPECT_EQ(wifi.wifiSsid, "Office");
        EXPECT_EQ(wifi.wifiPassword, "office-8888");
        // The lock must also be known to the simulated radio under its identifier, which is where
        // a Bluetooth scan of the application would meet it.
        EXPECT_TRUE(platform::bt::SimulatedRadio::shared()->peripheral(demo.lock()->identifier()));
    }
    // No explicit stop is called: leaving the scope has to be enough to remove the folder with its
    // database.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// The hand-over form's look-ups: two operators and a work order that hands a lock to 张三.
TEST_F(DemoEnvironmentTest, OperatorsAndAWorkOrder) {
    lockservice::LockService service;
    service.seed(DemoEnvironment::seed(1'800'000'000'000));
    // The helper signs the user in and returns a form holding the session together with the fields
    // given here, ready to be posted.
    const auto operators =
        service.call("common/dic/operator_list.do",
                     testing_support::signedIn(service, "13800138000", {{"type", "0"}}, "lock2026"));
    EXPECT_EQ(
        operators["data"],
        nlohmann::json::parse(R"([{"name":"安居运营","code":"OP01"},{"name":"乐居公寓","code":"OP02"}])"));
    // The order number is the sole input; the answer carries the remaining fields of the hand-over
    // form, down to the region code and the address.
    const auto order = service.call(
        "work/view.do",
        testing_support::signedIn(service, "13800138000", {{"send_no", "WO260000001"}}, "lock2026"));
    EXPECT_EQ(order["data"],
              nlohmann::json::parse(R"({"send_no":"WO260000001","transfer_user_mobile":"13900139001",
        "operator_code":"OP01","house_code":"HC-0101","house_id":"H-01","room_code":"R-01","region_code":"310115",
        "order_address":"张江路88号"})"));
}

TEST_F(DemoEnvironmentTest, TheUserListsFourLocksAndAGatewayWithoutADefault) {
    const std::int64_t now = 1'800'000'000'000;
    auto seed = DemoEnvironment::seed(now);
    lockservice::LockService service;
    service.seed(seed);
    const auto form = testing_support::signedIn(service, "13800138000", {}, "lock2026");
    auto locks = service.call("lock/list.do", form)["data"]["rows"];
    // Asserted rather than expected, because the rows are read by position below. The checks
    // therefore depend on the order of the list too.
    ASSERT_EQ(locks.size(), 4u);
    EXPECT_EQ(locks[0]["remark_name"], "前门");
    EXPECT_EQ(locks[0]["auth_type"], "20");
    EXPECT_EQ(locks[1]["lock_no"], "10.1.2.4");
    EXPECT_EQ(locks[1]["lock_kind"], "1");
    EXPECT_EQ(locks[1]["auth_type"], "30");
    // The list answers in milliseconds, whereas the seed keeps its members' windows in seconds. A
    // 30 day key ends at 1800000000000 + 30 * 86400000 = 1802592000000.
    EXPECT_EQ(locks[1]["auth_time_end"], std::to_string(now + 30 * 86'400'000LL));
    const auto& side = locks[2];
    EXPECT_EQ(side["name"], "侧门");
    EXPECT_EQ(side["remark_name"], "侧门");
    EXPECT_EQ(side["lock_no"], "10.1.2.5");
    EXPECT_EQ(side["lock_kind"], "1");
    EXPECT_EQ(side["auth_type"], "20");
    EXPECT_EQ(side["allow_auth"], "Y");
    EXPECT_EQ(side["comu_status"], "00");
    EXPECT_EQ(side["region_code"], "110108");
    EXPECT_EQ(side["address"], "中关村大街1号");
    EXPECT_EQ(side["auth_time_start"], std::to_string(now - 86'400'000));
    EXPECT_EQ(side["auth_time_end"], std::to_string(now + 365 * 86'400'000LL));
    // The landlord's networked lock, on which the demo user is a plain member.
    const auto& gate = locks[3];
    EXPECT_EQ(gate["remark_name"], "院门");
    EXPECT_EQ(gate["lock_no"], "10.1.2.6");
    EXPECT_EQ(gate["lock_kind"], "2");
    EXPECT_EQ(gate["auth_type"], "30");
    EXPECT_EQ(gate["allow_auth"], "N");
    // None of the locks is marked as the default, so the application starts without one chosen for
    // it.
    for (const auto& lock : locks) EXPECT_EQ(lock["default_flag"], "N");
    auto gateways = service.call("node/list.do", form)["data"]["rows"];
    ASSERT_EQ(gateways.size(), 1u);
    EXPECT_EQ(gateways[0]["node_no"], "10.1.3.1");
}

TEST_F(DemoEnvironmentTest, EveryOwnerAndMemberOfALockIsASeededUser) {
    const auto seed = DemoEnvironment::seed(1'800'000'000'000);
    // The user ids are gathered first, and the owners and members are then looked up among them. A
    // lock added to the seed with an unknown person fails here, with the lock's name in the
    // message.
    std::set<std::string> users;
    for (const auto& user : seed["users"]) users.insert(user["user_id"].get<std::string>());
    for (const auto& lock : seed["locks"]) {
        EXPECT_TRUE(users.count(lock["owner"].get<std::string>())) << "the owner of " << lock["name"];
        for (const auto& member : lock["members"])
            EXPECT_TRUE(users.count(member["user_id"].get<std::string>())) << "a member of " << lock["name"];
    }
    // The owner added for that cannot sign in.
    lockservice::LockService service;
    service.seed(seed);
    // This user's password is empty in the seed, and sending an empty one must still be refused:
    // an empty field does not count as a match.
    EXPECT_EQ(
        service.call("common/user/login", {{"account", "13800138002"}, {"password", ""}, {"phone_sn", "SN"}})
            .at("rlt_code"),
        "U02030");
}

TEST_F(DemoEnvironmentTest, TheSideDoorsMembersAndThePeopleWithoutPasswords) {
    const std::int64_t now = 1'800'000'000'000;
    lockservice::LockService service;
    // The seed and the clock have to agree on the moment, or keys meant to be valid could count as
    // ended and the two lists below would change places.
    service.seed(DemoEnvironment::seed(now));
    // The service judges windows by the loop's clock: the demo's moment.
    clock().advanceTo(platform::date::fromMillis(now));
    const auto form = testing_support::signedIn(service, "13800138000", {{"lock_id", "3"}}, "lock2026");
    // Works on a copy of the form, so the flag of one call does not carry over to the next. An
    // entry becomes name, right to pass the key on, and who gave it, joined by slashes.
    auto names = [&](const char* flag) {
        auto with = form;
        with["expired_flag"] = flag;
        std::vector<std::string> out;
        const auto answer = service.call("lock/auth_user.do", with);
        for (const auto& entry : answer["data"])
            out.push_back(entry.value("name", "") + "/" + entry.value("allow_auth", "") + "/" +
                          entry.value("from_user_name", ""));
        return out;
    };
    // The second entry was given by the first, whose "Y" lets him pass the key on; the flag "N"
    // asks for keys that have not ended.
    EXPECT_EQ(names("N"), (std::vector<std::string>{"张三/Y/演示用户", "李四/N/张三"}));
    EXPECT_EQ(names("Y"), (std::vector<std::string>{"王五/N/演示用户"}));
    for (const char* mobile : {"13900139001", "13900139006"}) {
        auto in =
            service.call("common/user/login", {{"account", mobile}, {"password", ""}, {"phone_sn", "SN"}});
        EXPECT_NE(in["rlt_code"], "KX0000") << mobile;
    }
    // 孙七 can be given a key; 13900139000 has no account.
    auto grant = form;
    // Inserting leaves a key that already exists unchanged, which is why the second number is
    // assigned through the index operator further down.
    grant.insert({{"op_type", "0"},
                  {"allow_auth", "N"},
                  {"auth_time_start", std::to_string(now)},
                  {"auth_time_end", std::to_string(now + 86'400'000)},
                  {"mobile", "13900139000"}});
    // The two grants differ in the mobile number alone, so the refusal is due to the missing
    // account and not to another field.
    EXPECT_EQ(service.call("lock/auth.do", grant)["rlt_msg"], "该手机号未注册");
    grant["mobile"] = "13900139005";
    EXPECT_EQ(service.call("lock/auth.do", grant)["rlt_code"], "KX0000");
}

namespace {
// Whether a socket of another program could bind the loopback port (as one asking the machine for a
// free port may be given it).
bool portFree(int port) {
    // Address reuse is not switched on for this socket, so a port still held by a connection that
    // was closed a moment ago counts as taken.
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding is enough to find out. The socket does not listen, and closing it gives the port
    // back, so the probe itself does not keep the port from the service.
    const bool bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(sock);
    return bound;
}
}  // namespace

// Down, the service's port refuses connections; up again, it answers on the same address with the same
// records, the session signed in before included.
TEST_F(DemoEnvironmentTest, TheServiceGoesDownAndComesBackWithItsRecords) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    const auto base = demo.baseURL();
    auto client = testing_support::patientClient(demo.service()->port());
    // Keeps two kinds of failure apart: no answer at all gives a null value, while a body that is
    // not JSON gives a discarded one, because parsing is told not to throw.
    const auto post = [&client](const std::string& path, const httplib::Params& form) {
        auto answer = client.Post("/" + path, form);
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    };
    const auto signedIn = post("common/user/login", {{"account", DemoEnvironment::kMobile},
                                                     {"password", DemoEnvironment::kPassword},
                                                     {"phone_sn", "SN"}});
    ASSERT_EQ(signedIn.value("rlt_code", ""), "KX0000") << signedIn.dump();
    // The same token is used before, during and after the interruption. If the session were lost
    // with the restart, the last list would be an error and not equal the first.
    const httplib::Params listForm = {{"access_token", signedIn["data"]["access_token"].get<std::string>()},
                                      {"phone_sn", "SN"}};
    const auto before = post("lock/list.do", listForm);
    ASSERT_EQ(before.value("rlt_code", ""), "KX0000") << before.dump();

    ASSERT_TRUE(demo.setServiceUp(false));
    EXPECT_TRUE(post("lock/list.do", listForm).is_null());
    // A null answer says only that nothing came back; this second request checks the reason, that
    // the connection itself failed and not, say, the reading of a reply.
    const auto refused = client.Post("/lock/list.do", listForm);
    EXPECT_EQ(refused.error(), httplib::Error::Connection);

    ASSERT_TRUE(demo.setServiceUp(true)) << demo.error();
    ASSERT_TRUE(demo.setServiceUp(true)) << demo.error();  // up already: nothing to do
    // The application keeps using the address it was given at the start, so coming back on another
    // port would leave it without a service.
    EXPECT_EQ(demo.baseURL(), base);
    const auto after = post("lock/list.do", listForm);
    EXPECT_EQ(after, before);
}

// While down, no other server on the machine is given the service's port, which would answer in its
// stead; stopped for good, the port is let go. (No connection is made: one the service closed would
// hold the port a while itself.)
TEST_F(DemoEnvironmentTest, ADownServiceKeepsItsPort) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    const auto port = demo.service()->port();
    // The second round shows that coming up again does not use up the hold on the port: going down
    // once more must keep it as well.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(demo.setServiceUp(false));
        EXPECT_FALSE(portFree(port));
        ASSERT_TRUE(demo.setServiceUp(true)) << demo.error();
        EXPECT_EQ(demo.service()->port(), port);
    }
    // Stopping from the down state is the case of interest: no service is running then, yet the
    // port held for it has to be released.
    ASSERT_TRUE(demo.setServiceUp(false));
    demo.stop();
    EXPECT_TRUE(portFree(port));
}

// A world amended into a seed the service refuses stops the start and says where, instead of ending
// the program with the service's exception.
TEST_F(DemoEnvironmentTest, AnAmendedSeedTheServiceRefusesStopsTheStartNamingItsPlace) {
    DemoEnvironment demo;
    // The seed has four locks, at positions 0 to 3, so the copy of the first one lands at position
    // 4. That is the place the error names, along with the lock it repeats.
    demo.amendSeed = [](nlohmann::json& seed, std::int64_t) { seed["locks"].push_back(seed["locks"][0]); };
    EXPECT_FALSE(demo.start());
    EXPECT_EQ(demo.error(),
              "the demo's seed: locks[4].lock_id: 1 repeats locks[0]: give each its own lock_id");
    // A refused start must not leave a half-made service behind for callers to use.
    EXPECT_EQ(demo.service(), nullptr);
}

// The installer signs in with the printed password, is known as an installer ("role_code" "2") and
// holds a key to "院门" only.
TEST_F(DemoEnvironmentTest, TheInstallerSignsInAndHoldsAKeyToTheGate) {
    const std::int64_t now = 1'800'000'000'000;
    lockservice::LockService service;
    service.seed(DemoEnvironment::seed(now));
    const auto form = testing_support::signedIn(service, DemoEnvironment::kInstallerMobile, {},
                                                DemoEnvironment::kInstallerPassword);
    const auto profile = service.call("common/user/view.do", form);
    ASSERT_EQ(profile["rlt_code"], "KX0000") << profile.dump();
    EXPECT_EQ(profile["data"]["role_code"], "2");
    EXPECT_EQ(profile["data"]["mobile"], DemoEnvironment::kInstallerMobile);
    const auto locks = service.call("lock/list.do", form)["data"]["rows"];
    // A single row is the point of this check: the installer sees none of the demo user's other
    // locks.
    ASSERT_EQ(locks.size(), 1u) << locks.dump();
    EXPECT_EQ(locks[0]["remark_name"], "院门");
    EXPECT_EQ(locks[0]["auth_type"], "30");
    // The demo user is no installer.
    const auto demoProfile = service.call(
        "common/user/view.do",
        testing_support::signedIn(service, DemoEnvironment::kMobile, {}, DemoEnvironment::kPassword));
    EXPECT_EQ(demoProfile["data"]["role_code"], "1");
}

TEST_F(DemoEnvironmentTest, TheMemberLockAndTheSideDoorAdvertiseTypeOne) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    // Checked before use, since the accessor's result is dereferenced in the lines below.
    ASSERT_TRUE(demo.memberLock());
    EXPECT_EQ(demo.memberLock()->ipString(), "10.1.2.4");
    // The simulated type goes with the kind in the seed: the locks seeded as kind "1" report type
    // 1, and those seeded as kind "2", the front door and the gate, report type 16. Changing one
    // side alone would make the list and the device disagree.
    EXPECT_EQ(demo.memberLock()->engine().state().lockType, 1);
    ASSERT_TRUE(demo.sideLock());
    EXPECT_EQ(demo.sideLock()->ipString(), "10.1.2.5");
    EXPECT_EQ(demo.sideLock()->engine().state().lockType, 1);
    EXPECT_TRUE(platform::bt::SimulatedRadio::shared()->peripheral(demo.sideLock()->identifier()));
    ASSERT_TRUE(demo.gateLock());
    EXPECT_EQ(demo.gateLock()->ipString(), "10.1.2.6");
    EXPECT_EQ(demo.gateLock()->engine().state().lockType, 16);
}

// A bound lock's battery is the same in the seed and on the simulated lock: an opening, which reads
// the lock's, does not change what the list showed.
TEST_F(DemoEnvironmentTest, EveryBoundLocksBatteryIsTheSeedsPower) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    // Rebuilt for a fixed moment, which need not be the one the demo started with: just addresses
    // and battery levels are read from it, not times.
    const auto seed = DemoEnvironment::seed(1'800'000'000'000);
    for (const auto& sim : {demo.lock(), demo.memberLock(), demo.sideLock(), demo.gateLock()}) {
        ASSERT_TRUE(sim);
        const auto address = sim->ipString();
        // Lock and seed entry are matched by address, which both sides hold. The result is checked
        // against the end before it is dereferenced, so an address missing from the seed is
        // reported by name.
        const auto seeded = std::find_if(seed["locks"].begin(), seed["locks"].end(),
                                         [&](const auto& lock) { return lock["address"] == address; });
        ASSERT_NE(seeded, seed["locks"].end()) << address;
        // The seed keeps the level as text and the simulated lock as a number, hence the
        // conversion.
        EXPECT_EQ((*seeded)["power"], std::to_string(sim->engine().state().battery)) << address;
    }
}

}  // namespace

TEST_F(DemoEnvironmentTest, TheFrontDoorsOneTimeHistoryHasTwelveRowsThreeOfThemEnded) {
    const std::int64_t now = 1'800'000'000'000;
    lockservice::LockService service;
    service.seed(DemoEnvironment::seed(now));
    // Whether a row has ended is judged by the service with the loop's clock, so the clock has to
    // stand at the seed's moment before the list is asked for.
    clock().advanceTo(platform::date::fromMillis(now));
    auto form = testing_support::signedIn(service, "13800138000", {{"lock_id", "1"}}, "lock2026");
    // Twenty rows to a page is more than the twelve expected, so the first page holds the complete
    // history and an extra row would show up too.
    form.insert({{"current_page", "1"}, {"page_size", "20"}});
    const auto answer = service.call("pwd/once_his_list.do", form);
    ASSERT_EQ(answer.at("rlt_code"), "KX0000") << answer.dump();
    std::vector<std::string> rows;
    for (const auto& row : answer["data"]["rows"])
        rows.push_back(row.value("user_name", "") + "/" + row.value("expired_status", ""));
    // Status "1" marks the nine passwords that still hold and "0" the three that have ended, which
    // come last in the list.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"小李/1", "小王/1", "张师傅/1", "快递/1", "保洁阿姨/1", "老赵/1",
                                        "小周/1", "维修工/1", "小陈/1", "访客/0", "小孙/0", "物业/0"}));
}

TEST_F(DemoEnvironmentTest, TheSideDoorsKeypadPasswords) {
    const std::int64_t now = 1'800'000'000'000;
    lockservice::LockService service;
    service.seed(DemoEnvironment::seed(now));
    clock().advanceTo(platform::date::fromMillis(now));
    const auto form = testing_support::signedIn(service, "13800138000", {{"lock_id", "3"}}, "lock2026");
    // Lists the passwords of one search type. Whether an entry has ended is worked out here by
    // comparing its end with the seed's moment; an entry without an end counts as 0 and so reads
    // as ended.
    auto list = [&](const char* type) {
        auto with = form;
        with["search_pwd_type"] = type;
        std::vector<std::string> out;
        const auto answer = service.call("pwd/list.do", with);
        for (const auto& entry : answer["data"])
            out.push_back(entry.value("pwd_user_name", "") + "/" + entry.value("pwd_type", "") + "/" +
                          (entry.value("valid_time_end", std::int64_t{0}) < now ? "ended" : "valid"));
        return out;
    };
    // The search type is not the type of the entries: "2" brings back entries of types 3 and 4,
    // while "1" brings back entries of type 1. Ended passwords stay in both lists.
    EXPECT_EQ(list("2"), (std::vector<std::string>{"王工/3/valid", "保洁/4/ended"}));
    EXPECT_EQ(list("1"),
              (std::vector<std::string>{"快递/1/valid", "访客/1/valid", "维修/1/valid", "家政/1/ended"}));
    // The digits are asked for through a call of their own, which takes the password's number in
    // addition to the lock.
    auto reveal = form;
    reveal["pwd_no"] = "1";
    EXPECT_EQ(service.call("pwd/pwd_no.do", reveal)["data"]["pwd_text"], "246810");
}

// The demo's devices tell the service when they join a network: the new gateway, once added, and the
// unbound networked lock, once bound, are listed offline until their Wi-Fi is set up ("Home-5G",
// 82 %), then online.
TEST_F(DemoEnvironmentTest, ADeviceThatJoinsANetworkIsListedOnline) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    auto& service = *demo.service();
    // Signs in for every call and adds the session to the given fields, which are moved in because
    // they are not needed afterwards.
    const auto form = [&](lockservice::Form fields) {
        return testing_support::signedIn(service, DemoEnvironment::kMobile, std::move(fields),
                                         DemoEnvironment::kPassword);
    };
    // Both devices have to be added to the user's account first; until then the lists used below
    // have no row for them.
    ASSERT_EQ(service.call("node/add.do", form({{"node_no", DemoEnvironment::kFactoryGatewayAddress},
                                                {"remark_name", "书房网关"},
                                                {"region_code", "110108"},
                                                {"address", "中关村大街2号"}}))["rlt_code"],
              "KX0000");
    ASSERT_EQ(service.call("lock/add.do", form({{"lock_no", DemoEnvironment::kFactoryLockAddress},
                                                {"remark_name", "车库门"}}))["rlt_code"],
              "KX0000");
    // The network state of the row of that number: "comu_status" and the gateway's "wifi_rssi".
    const auto state = [&](const char* path, const char* numberKey, const char* number) {
        const auto listed = service.call(path, form({}));
        for (const auto& row : listed["data"]["rows"]) {
            if (row[numberKey] != number) continue;
            return row.value("comu_status", std::string("-")) + " " +
                   row.value("wifi_rssi", std::string("-"));
        }
        return std::string("not listed");
    };
    const auto gateway = [&] {
        return state("node/list.do", "node_no", DemoEnvironment::kFactoryGatewayAddress);
    };
    const auto lock = [&] { return state("lock/list.do", "lock_no", DemoEnvironment::kFactoryLockAddress); };
    EXPECT_EQ(gateway(), "01 -1");
    // A new lock's row has neither field yet, unlike the gateway's, which starts with explicit
    // values.
    EXPECT_EQ(lock(), "- -");

    for (const auto& device : {demo.factoryGateway(), demo.factoryLock()}) {
        auto& engine = device->engine();
        const std::uint8_t pre[8] = {};
        // Prepares the command builder with the address of the device at hand. This is repeated
        // for each device, as the commands below are built by static functions that are not told
        // the address.
        locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_initParams(engine.state().address, 0, 0, pre,
                                                                           0);
        locksim_test::Phone phone(engine, engine.state().lockType);
        // A device of type 16 has to complete the exchange before it is sent commands. For another
        // type the first half is true and the exchange is skipped.
        ASSERT_TRUE(engine.state().lockType != 16 || phone.exchange());
        // Name and password are joined by a comma and closed by a line end: 7 + 1 + 9 + 2 = 19
        // bytes, and that count is sent along with them.
        const std::string pair = "Home-5G,home-2026\r\n";
        ASSERT_TRUE(phone.send(locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiPwd(
            static_cast<std::uint16_t>(pair.size()), BleBytes(pair.begin(), pair.end()))));
        // Joining takes simulated time, so the loop runs for five seconds before the phone asks
        // for the result.
        runFor(5);
        ASSERT_TRUE(phone.send(locksim_test::Cmd::IOS_cn_quorvex_locker_ble_cmd_BleCmd_setWifiResult(0)));
    }
    EXPECT_EQ(gateway(), "00 4");
    // The lock is now online but its row still has no signal field, so the second part stays "-".
    EXPECT_EQ(lock(), "00 -");
}
