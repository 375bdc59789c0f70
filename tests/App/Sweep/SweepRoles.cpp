// The rights of each role, one table: the screens the sweep reaches and the controls each role sees on
// them, the acts a role is refused there with the words it is told, and the swept flows each role
// runs as the owner does. A control shown where the table hides it, or hidden where it shows it, an
// act the service takes from a role it refuses, or a flow a role may run that fails, is a break.

#include "tests/App/Sweep/SweepRoles.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/DemoEnvironment.h"
#include "Classes/ViewControllers/Keys/HFBleMenebersViewController.h"
#include "Peers/LockService/LockService.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/App/Sweep/SweepJudge.h"
#include "tests/App/Sweep/SweepTruth.h"
#include "tests/App/Sweep/SweepWorld.h"
#include "tests/support/ServiceSession.h"

namespace sweep {

// Defined with the sweep's tests: a flow named by its name in a report.
void PrintTo(const Flow& flow, std::ostream* out);

namespace {

using D = DemoEnvironment;

enum class Role { Owner, Administrator, Granter, Member, Installer, NotBegun, Ended, TakenBack };
using Roles = std::set<Role>;

constexpr const char* kRolePassword = "roles2026";

// Who plays a role, and on which locks: one Bluetooth-only, one networked.
struct RoleHolder {
    Role role;
    const char* name;    // as a report names the role
    const char* rights;  // the test's name for its rights
    Account account;
    const char* userId;
    const char* bluetoothLock;
    const char* networkedLock;
};

// The owner is the demo user, the administrator the landlord (an owner whose own key has no end, as a
// bind or a hand-over leaves it), the installer a plain member of the landlord's gate and of the locks
// listed first; the others hold keys to the demo user's "侧门" and "前门" (kRoleKeys).
const RoleHolder kHolders[] = {
    {Role::Owner, "the owner", "the owner's rights", kDemoUser, "1", "侧门", "前门"},
    {Role::Administrator, "an administrator", "an administrator's rights", {"13800138002", kRolePassword, "后门"},
     "2", "后门", "院门"},
    {Role::Granter, "a member with the grant right", "the grant right's rights", {"13700137001", kRolePassword, "侧门"},
     "61", "侧门", "前门"},
    {Role::Member, "a member without the grant right", "a plain member's rights",
     {"13700137002", kRolePassword, "侧门"}, "62", "侧门", "前门"},
    {Role::Installer, "the installer", "the installer's rights", kInstaller, "3", "储藏室", "院门"},
    {Role::NotBegun, "a key not begun yet", "the rights of a key not begun", {"13700137003", kRolePassword, "侧门"},
     "63", "侧门", "前门"},
    {Role::Ended, "a key ended", "the rights of a key ended", {"13700137004", kRolePassword, "侧门"}, "64", "侧门",
     "前门"},
    {Role::TakenBack, "a key taken back while its holder looks", "the rights of a key taken back",
     {"13700137005", kRolePassword, "侧门"}, "65", "侧门", "前门"},
};
// The names of the role holders the world adds, by user id.
const std::map<std::string, const char*> kHolderNames = {
    {"61", "吴一"}, {"62", "郑二"}, {"63", "冯三"}, {"64", "蒋四"}, {"65", "沈五"}};

const RoleHolder& holderOf(Role role) {
    return *std::find_if(std::begin(kHolders), std::end(kHolders), [&](const RoleHolder& h) { return h.role == role; });
}

// Who may use a lock's screens (a key inside its window); who manages its members (the owner, or the
// grant right); who owns it; and the holders who are members.
const Roles kHolding = {Role::Owner, Role::Administrator, Role::Granter, Role::Member, Role::Installer,
                        Role::TakenBack};
const Roles kManaging = {Role::Owner, Role::Administrator, Role::Granter, Role::TakenBack};
const Roles kOwning = {Role::Owner, Role::Administrator};
const Roles kMembers = {Role::Granter, Role::Member, Role::Installer, Role::TakenBack};
const Roles kPlain = {Role::Member, Role::Installer};

// A control the screen shows to the roles named, and to no other: a view by its name or text, or
// after "row " a row of a table on show (read from the table, the rows below the fold too).
struct Sight {
    const char* control;
    Roles seenBy;
};

enum class Kind { Bluetooth, Networked };

// A screen the sweep reaches: the way there from the device list on the role's lock of its kind
// ("LOCK" stands for the lock's name), what a key outside its window is told at the way's first tap
// instead, and the controls judged there.
struct Screen {
    const char* name;
    Kind kind;
    Lines way;
    std::map<Role, const char*> refusedWay;
    std::vector<Sight> sights;
    // The roles whose way goes there (a screen behind a control the others do not see); all when empty.
    Roles reachedBy = {};
};

const std::map<Role, const char*> kRefusedOnTheList = {{Role::NotBegun, "您的授权尚未生效"},
                                                       {Role::Ended, "您的授权已过期"}};

const std::vector<Screen> kScreens = {
    {"the lock's home screen",
     Kind::Networked,
     {"scroll-to LOCK", "tap LOCK", "wait-for unlockButton", "wait 2"},
     kRefusedOnTheList,
     {{"unlockButton", kHolding}}},
    {"the members tab of a Bluetooth-only lock",
     Kind::Bluetooth,
     {"scroll-to LOCK", "tap LOCK", "wait-for 主页", "tap 管理", "wait 2"},
     kRefusedOnTheList,
     {{"addNewMemeberButton", kManaging},
      {"headerAddButton", kManaging},
      {"handOverButton", kOwning},
      {HFBleMenebersViewController::kNoRightsText, kPlain}}},
    // A member another gave a key ("MEMBER": 李四, whom 张三 gave one on "侧门"; the demo user on the
    // landlord's "后门"): its owner may only read it, any other manager edit and remove it.
    {"the member editor of a member another gave a key",
     Kind::Bluetooth,
     {"scroll-to LOCK", "tap LOCK", "wait-for 主页", "tap 管理", "wait-for MEMBER", "tap MEMBER", "wait-for 用户详情",
      "wait 1"},
     {},
     {{"saveBtn", {Role::Granter, Role::TakenBack}},
      {"rightBarBtn", {Role::Granter, Role::TakenBack}},
      {"fatherLabel", kOwning}},
     kManaging},
    {"the settings tab of a Bluetooth-only lock",
     Kind::Bluetooth,
     {"scroll-to LOCK", "tap LOCK", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "wait 1"},
     kRefusedOnTheList,
     {{"row 开锁密码", kHolding},
      {"row 门锁升级", kOwning},
      {"row 删除所有密码", kOwning},
      {"row 删除门锁", kOwning},
      {"row 退出门锁", kMembers}}},
    {"the members tab of a networked lock",
     Kind::Networked,
     {"scroll-to LOCK", "tap LOCK", "wait-for 主页", "tap 管理", "wait-for 成员管理", "wait 2"},
     kRefusedOnTheList,
     {{"添加家庭成员", kOwning}, {"添加门卡", kOwning}}},
    {"the settings tab of a networked lock",
     Kind::Networked,
     {"scroll-to LOCK", "tap LOCK", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "wait 1"},
     kRefusedOnTheList,
     {{"row 开锁密码", kHolding},
      {"row 一次性密码", kHolding},
      {"row 门锁语音设置", kOwning},
      {"row wifi设置", kOwning},
      {"row 门锁升级", kOwning},
      {"row 删除门锁", kOwning},
      {"row 退出门锁", kMembers}}},
    // The older home list found by the lock's first character: its result opens the lock's older tab
    // screen, or, for an installer, the older unlock screen.
    {"the older screens of a lock",
     Kind::Networked,
     {"open MainViewController", "wait-for LOCK", "tap searchBar", "wait-for searchTextField",
      "type searchTextField FIRST", "tap LOCK", "wait 2"},
     {{Role::NotBegun, "您的授权暂未生效，无法执行查看钥匙详情操作！"},
      {Role::Ended, "您的授权已失效，无法执行查看钥匙详情操作！"}},
     {{"概述", {Role::Owner, Role::Administrator, Role::Granter, Role::Member, Role::TakenBack}},
      {"管理", {Role::Owner, Role::Administrator, Role::Granter, Role::TakenBack}},
      {"移交门锁", {Role::Installer}}}},
};

// An act on a screen that the service refuses to the roles named, each told in the words given; the
// other roles that see it run it as a swept flow (kRoleFlows), or are its owner's.
struct Refused {
    const char* name;
    const char* screen;
    Lines act;
    std::map<Role, const char*> told;
};

const std::vector<Refused> kRefused = {
    {"open the door", "the lock's home screen", {"tap unlockButton"}, {{Role::TakenBack, "您没有该门锁的钥匙"}}},
    {"give a key for the preset week",
     "the members tab of a Bluetooth-only lock",
     {"tap headerAddButton", "wait-for addBtn", "type phoneField 13900139005", "type remarkNameField 小孙",
      "tap addBtn"},
     {{Role::TakenBack, "您没有该门锁的授权权限"}}},
    {"give a key for a year, past the giver's own end",
     "the members tab of a Bluetooth-only lock",
     {"tap headerAddButton", "wait-for addBtn", "type phoneField 13900139005", "type remarkNameField 小孙",
      "tap oneYearBtn", "tap addBtn"},
     {{Role::Granter, "授权时间超出您的有效期"}}},
    {"save a member's key",
     "the member editor of a member another gave a key",
     {"tap saveBtn"},
     {{Role::TakenBack, "您没有该门锁的授权权限"}}},
    {"set the unlock password",
     "the settings tab of a Bluetooth-only lock",
     {"tap 开锁密码", "wait-for setNewPasswordTF", "type setNewPasswordTF 024680", "type ensureNewPasswordTF 024680",
      "tap entrueButton"},
     {{Role::Member, "无权操作该门锁"}, {Role::Installer, "无权操作该门锁"}, {Role::TakenBack, "无权操作该门锁"}}},
    {"read the one-time passwords",
     "the settings tab of a networked lock",
     {"tap 一次性密码"},
     {{Role::Member, "无权操作该门锁"}, {Role::Installer, "无权操作该门锁"}, {Role::TakenBack, "无权操作该门锁"}}},
};

// A swept flow a role other than its own account's runs, on the same lock: judged as its clean run is.
// An opening's record names its opener, so its intents are those of an opening by the role.
struct RoleFlow {
    Role role;
    const char* flow;
    bool opens = false;
};

const std::vector<RoleFlow> kRoleFlows = {
    {Role::Administrator, "unlock a member's key from the device list", true},
    {Role::Granter, "unlock on the lock's home screen", true},
    {Role::Granter, "add a member on a Bluetooth-only lock"},
    {Role::Granter, "send a period password"},
    {Role::Granter, "send a one-time password of a networked lock"},
    {Role::Granter, "set the unlock password"},
    {Role::Member, "unlock on the lock's home screen", true},
};

// The role holders' keys to the locks they play on, each a member's grant as the owner gives it: a key
// from a day ago for ninety days (the grant right's for 180, past every window the flows pick, not a
// year), one from tomorrow, one ended a week ago; and the landlord's own key without an end.
struct RoleKey {
    const char* address;
    const char* userId;
    const char* allowAuth;
    int fromDays;
    std::optional<int> untilDays;
};
const RoleKey kRoleKeys[] = {
    {D::kSideLockAddress, "61", "Y", -1, 180}, {D::kSideLockAddress, "62", "N", -1, 90},
    {D::kSideLockAddress, "63", "N", 1, 90},   {D::kSideLockAddress, "64", "N", -30, -7},
    {D::kSideLockAddress, "65", "Y", -1, 180}, {D::kLockAddress, "61", "Y", -1, 180},
    {D::kLockAddress, "62", "N", -1, 90},      {D::kLockAddress, "63", "N", 1, 90},
    {D::kLockAddress, "64", "N", -30, -7},     {D::kLockAddress, "65", "Y", -1, 180},
    {D::kMemberLockAddress, "2", "Y", -1, {}}, {D::kGateLockAddress, "2", "Y", -1, {}},
};

// Gives the role holders their keys to the locks the flows act on. Given in the roles' own runs
// only: on "侧门" and "前门" they would list members the flows' ways back do not scroll past.
void giveRoleKeys(DemoEnvironment& demo) {
    const auto now = static_cast<std::int64_t>(platform::RunLoop::main().nowSeconds());
    auto& service = *demo.service();
    for (const auto& key : kRoleKeys) {
        const auto lockId = lockIdOf(service, key.address);
        service.withDatabase([&](SQLite::Database& db) {
            // Each given by the lock's owner.
            SQLite::Statement add(db,
                                  "INSERT OR REPLACE INTO lock_members (lock_id, user_id, valid_from, valid_until,"
                                  " allow_auth, from_user_id) VALUES (?1, ?2, ?3, ?4, ?5,"
                                  " (SELECT owner FROM locks WHERE lock_id = ?1))");
            add.bind(1, static_cast<std::int64_t>(std::stoll(lockId)));
            add.bind(2, static_cast<std::int64_t>(std::stoll(key.userId)));
            add.bind(3, now + key.fromDays * 24 * 3600);
            add.bind(4, key.untilDays ? now + *key.untilDays * 24 * 3600 : std::numeric_limits<std::int64_t>::max());
            add.bind(5, key.allowAuth);
            add.exec();
        });
    }
}

// Names made once and kept for the flows that point at them.
const char* kept(std::string name) {
    static std::deque<std::string> names;
    return names.emplace_back(std::move(name)).c_str();
}

const Flow& sweptFlow(const std::string& name) {
    const auto it = std::find_if(kFlows.begin(), kFlows.end(), [&](const Flow& f) { return f.name == name; });
    if (it == kFlows.end()) throw std::logic_error("the roles name no swept flow " + name);
    return *it;
}

std::string address(const std::string& lock) {
    static const std::map<std::string, std::string> kAddresses = {{"侧门", D::kSideLockAddress},
                                                                   {"前门", D::kLockAddress},
                                                                   {"后门", D::kMemberLockAddress},
                                                                   {"院门", D::kGateLockAddress}};
    const auto it = kAddresses.find(lock);
    return it == kAddresses.end() ? "" : it->second;
}

// The role's rights as a flow of no act: its account, signed in on its locks.
std::vector<Flow> rightsFlows() {
    std::vector<Flow> flows;
    for (const auto& holder : kHolders)
        flows.push_back({.name = holder.rights, .to = {}, .act = {}, .success = nullptr,
                         .device = kept(address(holder.networkedLock)), .effect = {}, .account = holder.account,
                         .seed = giveRoleKeys});
    return flows;
}

// The swept flows the roles run, each named "FLOW, as ROLE".
std::vector<Flow> roleFlows() {
    std::vector<Flow> flows;
    for (const auto& run : kRoleFlows) {
        const auto& holder = holderOf(run.role);
        Flow flow = sweptFlow(run.flow);
        flow.intent = run.opens ? std::vector<Intent>{openingsRecorded(flow.device, holder.account),
                                                       batteryAsRead(flow.device)}
                                : intentsOf(flow);
        flow.name = kept(std::string(run.flow) + ", as " + holder.name);
        flow.account = holder.account;
        flow.seed = [own = flow.seed](DemoEnvironment& demo) {
            if (own) own(demo);
            giveRoleKeys(demo);
        };
        flows.push_back(std::move(flow));
    }
    return flows;
}

const RoleFlow& roleFlowOf(const std::string& name) {
    return *std::find_if(kRoleFlows.begin(), kRoleFlows.end(), [&](const RoleFlow& run) {
        return name == std::string(run.flow) + ", as " + holderOf(run.role).name;
    });
}

// The way on the lock: "LOCK" its name, "FIRST" its name's first character, "MEMBER" a member another
// than its owner gave a key.
Lines onLock(const Lines& way, const std::string& lock) {
    const std::string member = lock == "后门" ? "演示用户" : "李四";
    Lines out;
    for (auto line : way) {
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"LOCK", lock},
                                         {"FIRST", lock.substr(0, 3)},
                                         {"MEMBER", member}})
            if (const auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), text);
        out.push_back(std::move(line));
    }
    return out;
}

nlohmann::json* lockAt(nlohmann::json& seed, const std::string& address) {
    for (auto& lock : seed["locks"])
        if (lock.value("address", "") == address) return &lock;
    return nullptr;
}

}  // namespace

void addRoleHolders(nlohmann::json& seed, std::int64_t nowMillis) {
    for (const auto& [id, name] : kHolderNames) {
        const auto& user = id;
        const auto& holder = *std::find_if(std::begin(kHolders), std::end(kHolders),
                                           [&](const RoleHolder& h) { return h.userId == user; });
        seed["users"].push_back({{"user_id", id},
                                 {"account", holder.account.mobile},
                                 {"password", kRolePassword},
                                 {"name", name},
                                 {"mobile", holder.account.mobile}});
    }
    // The landlord signs in too, as the administrator of his locks.
    for (auto& user : seed["users"])
        if (user.value("user_id", "") == "2") user["password"] = kRolePassword;
    // The locks listed first hold a plain key of each, so that each has the device list of several locks.
    const auto from = std::to_string(nowMillis / 1000 - 24 * 3600);
    const auto until = std::to_string(nowMillis / 1000 + 365 * 24 * 3600);
    for (const auto* lock : {"10.1.8.1", "10.1.8.2"})
        if (auto* entry = lockAt(seed, lock))
            for (const auto& [id, name] : kHolderNames)
                entry->at("members").push_back(
                    {{"user_id", id}, {"valid_from", from}, {"valid_until", until}, {"allow_auth", "N"}, {"from_user_id", "1"}});
}

namespace {

// The world of a role or a role's flow, signed in as its account.
class RoleSweep : public FlowWorldTest {
  protected:
    const RoleHolder& holder() const {
        return *std::find_if(std::begin(kHolders), std::end(kHolders),
                             [&](const RoleHolder& h) { return h.rights == std::string(flow().name); });
    }
    // Whether the screen on show shows the control.
    bool showsControl(const std::string& control) {
        if (control.rfind("row ", 0) != 0) return session->driver().exists(control);
        bool found = false;
        for (const auto& window : platform::ui::Application::shared().windows())
            platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
                if (auto table = std::dynamic_pointer_cast<platform::ui::TableView>(view); table && view->isShown())
                    for (const auto& row : tableRows(*table))
                        if (row.find("\"" + control.substr(4)) != std::string::npos) found = true;
                return !found;
            });
        return found;
    }
    // The lock's owner takes the role's key back, as from another phone.
    void takeBack(const std::string& lock) {
        auto& service = *demo->service();
        const auto form = testing_support::signedIn(
            service, kDemoUser.mobile,
            {{"lock_id", lockIdOf(service, address(lock))}, {"op_type", "1"}, {"rcv_id", holder().userId}},
            kDemoUser.password);
        const auto reply = service.call("lock/auth.do", form);
        ASSERT_EQ(reply.value("rlt_code", ""), "KX0000") << "the owner could not take the key back: " << reply.dump();
    }
    // The act from the screen on show, the service refusing it: the words told, nothing written and
    // nothing changed.
    void refused(const Refused& act, const char* told) {
        noteHeld();
        const auto from = announcements.size();
        const auto steps = met.size();
        std::string failed;
        run(act.act, failed);
        run({std::string("wait-for ") + told}, failed);
        look();
        const auto shown = announced(from);
        if (std::getenv("LOCKAPP_SWEEP_SHOW")) std::printf("%s as %s, shown:%s\n", act.name, holder().name, shown.c_str());
        EXPECT_NE(shown.find(told), std::string::npos)
            << holder().name << " is not told \"" << told << "\" on " << act.name << " (" << act.screen
            << "), refused to the role; shown:" << shown << "\n" << session->dump();
        for (const auto& [what, count] : writesMet(steps, met.size()))
            ADD_FAILURE() << act.name << " as " << holder().name << ", which the role may not do: it went through, "
                          << tableName(what) << " (" << count << " times)" << shown;
        for (const auto& b : leftAloneChanged())
            ADD_FAILURE() << act.name << " as " << holder().name << ", refused: " << b.kind << ": " << b.detail;
        closeAlerts();
    }
    // Closes each alert as it comes, until none has come for a second.
    void closeAlerts() {
        for (double quiet = 0; quiet < 1; quiet += 0.25) {
            look();
            if (const auto alert = session->driver().alertText(); !alert.empty()) {
                closeAlert(alert);
                quiet = -0.25;
            }
            runFor(0.25);
        }
    }
};

class RoleRights : public RoleSweep {};
class RoleFlows : public RoleSweep {};

}  // namespace

// On each screen the sweep reaches on the role's locks, the role sees the controls the table gives it
// and none it hides; an act the role sees and the service refuses it is told in the table's words and
// changes nothing. A key outside its window is told so at the way's first tap and opens nothing; a key
// taken back while its holder looks is taken back once he stands on the screen.
TEST_P(RoleRights, SeesWhatItsRoleMayDoAndIsRefusedTheRest) {
    const auto& h = holder();
    bool first = true;
    // Back to the device list for the next visit; a key taken back is given again in a fresh world.
    const auto again = [&] {
        if (!first && h.role == Role::TakenBack) freshWorld();
        if (!first && h.role != Role::TakenBack) backToList();
        first = false;
    };
    for (const auto& screen : kScreens) {
        const std::string lock = screen.kind == Kind::Bluetooth ? h.bluetoothLock : h.networkedLock;
        const auto way = onLock(screen.way, lock);
        if (!screen.reachedBy.empty() && !screen.reachedBy.count(h.role)) continue;
        std::string failed;
        if (const auto refusal = screen.refusedWay.find(h.role); refusal != screen.refusedWay.end()) {
            again();
            if (HasFatalFailure()) return;
            const auto from = announcements.size();
            noteHeld();
            const auto tap = std::find(way.begin(), way.end(), "tap " + lock);
            run(Lines(way.begin(), tap + (tap == way.end() ? 0 : 1)), failed);
            run({std::string("wait-for ") + refusal->second}, failed);
            look();
            EXPECT_NE(announced(from).find(refusal->second), std::string::npos)
                << h.name << " on " << lock << " is not told \"" << refusal->second << "\" on the way to "
                << screen.name << ":" << announced(from) << "\n" << session->dump();
            closeAlerts();
            for (const auto& sight : screen.sights)
                EXPECT_FALSE(showsControl(sight.control))
                    << h.name << " reaches " << sight.control << " on " << screen.name << ", which the key's window "
                    << "keeps him from\n" << session->dump();
            for (const auto& b : leftAloneChanged()) ADD_FAILURE() << h.name << ": " << b.kind << ": " << b.detail;
            continue;
        }
        std::vector<std::pair<const Refused*, const char*>> acts;
        for (const auto& act : kRefused)
            if (const auto told = act.told.find(h.role); act.screen == std::string(screen.name) && told != act.told.end())
                acts.push_back({&act, told->second});
        // The screen once for its sights, and again for each act after the first.
        for (std::size_t visit = 0; visit < std::max<std::size_t>(acts.size(), 1); ++visit) {
            again();
            if (HasFatalFailure()) return;
            ASSERT_TRUE(run(way, failed)) << h.name << " could not go to " << screen.name << " on " << lock << ": "
                                          << failed << "\n" << session->dump();
            if (h.role == Role::TakenBack) {
                takeBack(lock);
                if (HasFatalFailure()) return;
            }
            if (visit == 0) {
                const auto shown = session->dump();
                if (std::getenv("LOCKAPP_SWEEP_SHOW"))
                    std::printf("%s on %s, %s:\n%s\n", h.name, lock.c_str(), screen.name, shown.c_str());
                for (const auto& sight : screen.sights) {
                    const bool sees = sight.seenBy.count(h.role) > 0;
                    if (showsControl(sight.control) != sees)
                        ADD_FAILURE() << screen.name << " of " << lock << " as " << h.name << ": " << sight.control
                                      << (sees ? " is hidden, where the role's right shows it"
                                               : " shows, where the role's right hides it")
                                      << "\n" << shown;
                }
            }
            if (visit < acts.size()) refused(*acts[visit].first, acts[visit].second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, RoleRights, ::testing::ValuesIn(rightsFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) { return "role" + std::to_string(info.index); });

// A swept flow a role may run, run by it on the same lock from its own device list: judged as the
// flow's clean run is, its success shown once, no failure, what it means to make so made, nothing
// changed beyond what the flow changes.
TEST_P(RoleFlows, DoesWhatItsOwnerDoes) {
    const auto& original = sweptFlow(roleFlowOf(flow().name).flow);
    std::string failed;
    ASSERT_TRUE(run(flow().to, failed)) << flow().name << ": the way to its start, which the role's right opens, "
                                        << "stopped at " << failed << "\n" << session->dump();
    beginAct();
    const auto [from, before, checks, othersBefore, firstTouch] = atFirstTouch();
    EXPECT_TRUE(runActNoted(failed)) << flow().name << ": " << failed << "\n" << session->dump() << announced(from);
    drain(firstTouch);
    const auto all = announced(from);
    const auto shown = whatWasShown(from, announcements.size());
    EXPECT_EQ(shown.successes, flow().success ? 1 : 0) << flow().name << ": its successes shown" << all;
    EXPECT_EQ(shown.reports + shown.layer, 0) << flow().name << ": it showed a failure" << all;
    for (const auto& b : intentBroken(checks)) ADD_FAILURE() << flow().name << ": " << b.kind << ": " << b.detail << all;
    for (const auto& b : leftAloneChanged(changesOf(original.name)))
        ADD_FAILURE() << flow().name << ": " << b.kind << ": " << b.detail;
    for (const auto& b : othersChanged(othersBefore)) ADD_FAILURE() << flow().name << ": " << b.kind << ": " << b.detail;
    EXPECT_NE(effectNow(), before) << flow().name << " changed nothing it names" << all;
    EXPECT_FALSE(busy()) << "a busy indicator or pop-up stays\n" << session->dump();
    if (std::getenv("LOCKAPP_SWEEP_SHOW")) std::printf("%s\n    shown:%s\n", flow().name, all.c_str());
}

INSTANTIATE_TEST_SUITE_P(Roles, RoleFlows, ::testing::ValuesIn(roleFlows()),
                         [](const ::testing::TestParamInfo<Flow>& info) { return "flow" + std::to_string(info.index); });

}  // namespace sweep
