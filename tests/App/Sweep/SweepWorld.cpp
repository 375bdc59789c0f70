// The sweep's world around the demo's, what the other locks hold, and the paged lists.

#include "tests/App/Sweep/SweepWorld.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "App/ApplicationLife.h"
#include "App/DemoEnvironment.h"
#include "Classes/Ble/BleCoreService.h"
#include "Classes/Ble/BleService.h"
#include "Classes/ViewControllers/Home/HFRecordListViewCtr.h"
#include "Classes/ViewControllers/Passwords/HFOneTimePWViewCtr.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/HeadImageRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/UIKit/PixelCodec.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Platform/UIKit/TableView.h"
#include "Protocol/BleCodes.h"
#include "Utils/Base64.h"
#include "tests/App/Sweep/SweepEdges.h"
#include "tests/App/Sweep/SweepRoles.h"
#include "tests/support/ServiceTestSupport.h"

namespace sweep {

namespace {

using D = DemoEnvironment;

// Locks of the demo user with a member's key for the installer: two listed before the flows' own,
// five after them. Nobody's radio has them: a flow that reached one would fail.
struct Decoy {
    const char* name;
    const char* address;
    bool first;
};
constexpr Decoy kDecoys[] = {{"储藏室", "10.1.8.1", true}, {"阳台", "10.1.8.2", true},  {"东厢房", "10.1.8.3", false},
                             {"西厢房", "10.1.8.4", false}, {"地下室", "10.1.8.5", false}, {"阁楼", "10.1.8.6", false},
                             {"晾衣间", "10.1.8.7", false}};

// Plain locks of the demo user alone (his own member row, no profile of values), listed after the
// locks that differ: with them the device list (ten a page) holds two full pages and part of a third,
// so that a full page after the first must not be taken as the last.
constexpr int kPlainDecoys = 3;

// The users of the members without a name: a number and nothing else; and two with a name, listed
// among them just above and below one without, whose row would show a name kept from a row beside it
// (a list built on the row above, a cell reused from another row).
constexpr const char* kNameless[] = {"13900050001", "13900050002", "13900050003"};
constexpr int kFirstNameless = 41;
struct Named {
    int id;
    const char* mobile;
    const char* name;
};
constexpr Named kNamedAmongThem[] = {{44, "13900050004", "钱七"}, {45, "13900050005", "孙九"}};

// Gateways of the demo user, two listed before his own and nineteen after it, so that the gateway list
// (ten a page) holds two full pages and part of a third. Nobody's radio has them either.
constexpr const char* kDecoyGateways[] = {"车库网关", "玄关网关", "主卧网关", "次卧网关", "厨房网关", "餐厅网关",
                                          "阳台网关", "花园网关", "泳池网关", "仓库网关", "门房网关", "画室网关",
                                          "工作间网关", "茶室网关", "琴房网关", "健身房网关", "酒窖网关",
                                          "影音室网关", "衣帽间网关", "露台网关", "客房网关"};
constexpr int kGatewaysBefore = 2;

// Every "lock_id" in the seed moved on by `by`, so that the locks listed first fit before them.
void shiftLockIds(nlohmann::json& node, int by) {
    if (node.is_object()) {
        for (auto& [key, value] : node.items()) {
            if (key == "lock_id" && value.is_string())
                value = std::to_string(std::stoi(value.get<std::string>()) + by);
            else
                shiftLockIds(value, by);
        }
    } else if (node.is_array()) {
        for (auto& item : node) shiftLockIds(item, by);
    }
}

// A key of the user from `by`, from a day ago for a year, ended a week ago, or from tomorrow for a year.
nlohmann::json keyOf(const std::string& user, std::int64_t nowMillis, const char* allowAuth = "N",
                     const std::string& by = "1", KeyWindow window = KeyWindow::Current) {
    constexpr std::int64_t kDay = 24 * 60 * kMinuteMillis;
    const auto from = window == KeyWindow::Ended ? nowMillis - 30 * kDay
                      : window == KeyWindow::Ahead ? nowMillis + kDay
                                                   : nowMillis - kDay;
    const auto until = window == KeyWindow::Ended ? nowMillis - 7 * kDay : from + 365 * kDay;
    return {{"user_id", user},
            {"valid_from", std::to_string(from / 1000)},
            {"valid_until", std::to_string(until / 1000)},
            {"allow_auth", allowAuth},
            {"from_user_id", by}};
}

nlohmann::json decoy(int lockId, const Decoy& d, std::int64_t nowMillis,
                     std::initializer_list<const char*> users = {"1", "3", "11"}) {
    nlohmann::json members = nlohmann::json::array();
    for (const char* user : users) {
        members.push_back(keyOf(user, nowMillis));
        members.back()["remark_user_name"] = "";
    }
    return {{"lock_id", std::to_string(lockId)},
            {"address", d.address},
            {"kind", "1"},
            {"owner", "1"},
            {"members", members},
            {"name", d.name},
            {"remark_name", d.name},
            {"lock_kind", "1"},
            {"power", "50"},
            {"default_flag", "N"}};
}

// The lock that differs, the `n`th: every field with a value of its own, but those it leaves out.
nlohmann::json differing(int lockId, const Differing& d, int n, std::int64_t nowMillis) {
    const std::string owner = d.holder == Holder::Own ? "1" : "2";
    nlohmann::json members = nlohmann::json::array({keyOf(owner, nowMillis, "Y", owner)});
    if (d.holder != Holder::Own) members.push_back(keyOf(d.holder == Holder::Member ? "1" : "3", nowMillis));
    if (d.namelessMembers) {
        // As the demo's members: one who may authorise others and gave the next a key, and one whose
        // key has ended; the named ones listed just above and below the second.
        const auto first = std::to_string(kFirstNameless);
        members.push_back(keyOf(first, nowMillis, "Y", owner));
        members.push_back(keyOf(std::to_string(kNamedAmongThem[0].id), nowMillis, "N", owner));
        members.push_back(keyOf(std::to_string(kFirstNameless + 1), nowMillis, "N", first));
        members.push_back(keyOf(std::to_string(kNamedAmongThem[1].id), nowMillis, "N", owner));
        members.push_back(keyOf(std::to_string(kFirstNameless + 2), nowMillis, "N", owner, KeyWindow::Ended));
    }
    nlohmann::json lock = {{"lock_id", std::to_string(lockId)},
                           {"address", d.address},
                           {"kind", d.networked ? "2" : "1"},
                           {"owner", owner},
                           {"members", members},
                           {"lock_kind", d.networked ? "2" : "1"},
                           {"power", std::to_string(41 + n)},
                           {"comu_status", "00"},
                           {"rssi_node_rcv", "2"},
                           {"hardware_version", std::to_string(330 + n)},
                           {"software_version", std::to_string(290 + n)},
                           {"default_flag", "N"}};
    if (d.name) lock.update({{"name", d.name}, {"remark_name", d.name}});
    if (d.networked)
        lock.update({{"door_status", "1"}, {"lock_bias_status", "1"}, {"lock_status", "1"}, {"anti_lock_status", "0"}});
    for (const char* key : d.leftOut) lock.erase(key);
    return lock;
}

// The account's locks as its device list names them (by address those without a remark): his own,
// then those he holds a key to, each in the service's order.
Rows locksListed(const Truth& truth, const Account& account) {
    return serviceColumn(truth,
                         "SELECT COALESCE(NULLIF(COALESCE(r.remark_name, json_extract(p.info, '$.remark_name')),"
                         " ''), l.address) FROM (SELECT user_id FROM users WHERE account = ?) u"
                         " JOIN locks l LEFT JOIN lock_members m ON m.lock_id = l.lock_id AND m.user_id = u.user_id"
                         " LEFT JOIN lock_profiles p ON p.lock_id = l.lock_id"
                         " LEFT JOIN lock_remarks r ON r.lock_id = l.lock_id AND r.user_id = u.user_id"
                         " WHERE l.owner = u.user_id OR m.user_id IS NOT NULL ORDER BY l.owner <> u.user_id, l.lock_id",
                         account.mobile);
}

Rows frontDoorRecords(const Truth& truth, const Account&) {
    return recordsListed(truth, D::kLockAddress, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max());
}

// The one-time passwords "前门" sent, as its list shows them, newest first: each by the number it
// went to (the demo's are apart).
Rows frontDoorOneTimePasswords(const Truth& truth, const Account&) {
    return serviceColumn(truth,
                         "SELECT user_mobile FROM one_time_password_history JOIN locks USING (lock_id)"
                         " WHERE address = ? ORDER BY op_time DESC, id DESC",
                         D::kLockAddress);
}

// The account's gateways as its gateway list names them, in the service's order.
Rows gatewaysListed(const Truth& truth, const Account& account) {
    return serviceColumn(truth,
                         "SELECT json_extract(g.info, '$.remark_name') FROM gateways g JOIN users u ON u.user_id = g.owner"
                         " WHERE u.account = ? ORDER BY g.node_id",
                         account.mobile);
}

// A keypad password of the lock `lockId` the demo user sent at `sentMillis` to `mobile`, and to `name`
// unless none, valid for `minutes`.
nlohmann::json sentPassword(const char* lockId, int pwdNo, const char* type, const std::string& mobile,
                            const char* name, std::int64_t sentMillis, std::int64_t minutes) {
    nlohmann::json password = {{"lock_id", lockId},
                               {"pwd_no", std::to_string(pwdNo)},
                               {"pwd_type", type},
                               {"pwd_user_mobile", mobile},
                               {"created_by", "1"},
                               {"created_by_name", "演示用户"},
                               {"created_time", sentMillis},
                               {"valid_time_start", sentMillis},
                               {"valid_time_end", sentMillis + minutes * kMinuteMillis}};
    if (name) password["pwd_user_name"] = name;
    return password;
}

}  // namespace

const char* const kFirstUsedLock = "阳台";

Rows recordsListed(const Truth& truth, const std::string& address, std::int64_t fromMillis, std::int64_t untilMillis) {
    Rows times;
    for (const auto& millis : serviceColumn(truth,
                                            "SELECT op_time FROM unlock_records JOIN locks USING (lock_id)"
                                            " WHERE address = ? ORDER BY op_time DESC, id DESC",
                                            address)) {
        const auto at = std::stoll(millis);
        if (at < fromMillis || at >= untilMillis) continue;
        const auto when = platform::date::fromMillis(at);
        static const char* const kWeekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
        const int weekday = platform::date::components(when, platform::date::kShanghai).weekday;
        times.push_back(platform::date::format(when, "yyyy年MM月dd日", platform::date::kShanghai) + "\t" +
                        kWeekdays[(weekday + 6) % 7] + "\t\"" +
                        platform::date::format(when, "HH:mm", platform::date::kShanghai) + "\"");
    }
    return times;
}

// clang-format off
const std::vector<Differing> kDiffering = {
    // Beside "前门": networked, the demo user's own.
    {"a remark", nullptr, "10.1.5.11", true, Holder::Own, {"name", "remark_name"}},
    {"an online state", "书桌", "10.1.5.12", true, Holder::Own, {"comu_status", "rssi_node_rcv"}},
    {"versions", "琴房", "10.1.5.13", true, Holder::Own, {"hardware_version", "software_version"}},
    {"a battery level", "花房", "10.1.5.14", true, Holder::Own, {"power"}},
    {"its members' names", "酒柜", "10.1.5.15", true, Holder::Own, {}, true},
    // Beside "侧门": Bluetooth only, the demo user's own.
    {"a remark", nullptr, "10.1.5.16", false, Holder::Own, {"name", "remark_name"}},
    {"an online state", "鞋柜", "10.1.5.17", false, Holder::Own, {"comu_status", "rssi_node_rcv"}},
    {"a battery level", "衣橱", "10.1.5.18", false, Holder::Own, {"power"}},
    {"its members' names", "药箱", "10.1.5.19", false, Holder::Own, {}, true},
    // Beside "后门" and "院门": keys to the landlord's locks.
    {"a remark", nullptr, "10.1.5.21", false, Holder::Member, {"name", "remark_name"}},
    {"an online state", "保险柜", "10.1.5.22", true, Holder::Installer, {"comu_status", "rssi_node_rcv"}},
};
// clang-format on

void amendWorld(nlohmann::json& seed, std::int64_t nowMillis) {
    const int before = static_cast<int>(std::count_if(std::begin(kDecoys), std::end(kDecoys),
                                                      [](const Decoy& d) { return d.first; }));
    // Records of "前门" older than the demo's, within the day the list shows, each in a minute of its
    // own: with them it holds two full pages (twenty) and part of a third.
    for (int i = 0; i < 40; ++i)
        seed["unlock_records"].push_back({{"lock_id", "1"},
                                          {"op_time", nowMillis - (21 * 60 + i) * kMinuteMillis},
                                          {"op_way", 0},
                                          {"open_user_id", "1"}});
    // One-time passwords "前门" sent days ago, ended: with them its list holds two full pages (ten) and
    // part of a third.
    auto& passwords = seed["keypad_passwords"];
    for (int i = 0; i < 10; ++i)
        passwords.push_back(sentPassword("1", 201 + i, "1", "139000020" + std::to_string(10 + i), "旧访客",
                                         nowMillis - (4 + i) * 24 * 60 * kMinuteMillis, 2 * 60));
    // A period password of "侧门" sent after 王工's, so listed above it: the flows pick 王工 below
    // another, where a slip of index would open this one.
    passwords.push_back(
        sentPassword("3", 7, "3", "13900000007", "陈工", nowMillis - 2 * 60 * kMinuteMillis, 10 * 24 * 60));
    passwords.back()["pwd_text"] = "975310";
    // Passwords of "侧门" sent to a number alone, each listed between two sent to a name: a period one
    // below 陈工's, a one-time one below 访客's, whose rows would show a name kept from a row beside them.
    passwords.push_back(
        sentPassword("3", 8, "3", "13900000008", nullptr, nowMillis - 6 * 60 * kMinuteMillis, 10 * 24 * 60));
    passwords.push_back(
        sentPassword("3", 9, "1", "13900000009", nullptr, nowMillis - 40 * kMinuteMillis, 2 * 60));
    shiftLockIds(seed, before);
    auto& gateways = seed["gateways"];
    for (auto& gateway : gateways) gateway["node_id"] = std::to_string(kGatewaysBefore + 1);
    for (int i = 0; i < static_cast<int>(std::size(kDecoyGateways)); ++i) {
        const int id = i < kGatewaysBefore ? i + 1 : i + 2;
        nlohmann::json gateway = {{"node_id", std::to_string(id)},
                                  {"node_no", "10.1.7." + std::to_string(id)},
                                  {"owner", "1"},
                                  {"remark_name", kDecoyGateways[i]}};
        // Every fourth is listed without a network state, which the service may leave out.
        if (i % 4 != 3) gateway["comu_status"] = "00";
        gateways.push_back(std::move(gateway));
    }
    auto& locks = seed["locks"];
    int last = 0;
    for (const auto& lock : locks) last = std::max(last, std::stoi(lock["lock_id"].get<std::string>()));
    int first = 0;
    for (const auto& d : kDecoys) locks.push_back(decoy(d.first ? ++first : ++last, d, nowMillis));
    for (int i = 0; i < static_cast<int>(std::size(kNameless)); ++i)
        seed["users"].push_back(
            {{"user_id", std::to_string(kFirstNameless + i)}, {"account", kNameless[i]}, {"mobile", kNameless[i]}});
    for (const auto& named : kNamedAmongThem)
        seed["users"].push_back({{"user_id", std::to_string(named.id)},
                                 {"account", named.mobile},
                                 {"mobile", named.mobile},
                                 {"name", named.name}});
    for (std::size_t n = 0; n < kDiffering.size(); ++n)
        locks.push_back(differing(++last, kDiffering[n], static_cast<int>(n), nowMillis));
    // The landlord's locks the demo user holds a key to outside its window: tapped, each says why and
    // opens nothing.
    for (const auto& out : kOutOfWindow) {
        locks.push_back(decoy(++last, {out.name, out.address, false}, nowMillis, {}));
        locks.back()["owner"] = "2";
        locks.back()["members"] = {keyOf("2", nowMillis, "Y", "2"), keyOf("1", nowMillis, "N", "2", out.window)};
    }
    for (int i = 1; i <= kPlainDecoys; ++i) {
        // Two digits each, so that no name holds another.
        const auto name = "客房" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        const auto address = "10.1.6." + std::to_string(i);
        locks.push_back(decoy(++last, {name.c_str(), address.c_str(), false}, nowMillis, {"1"}));
        // One in a network state this phone does not know, which its row shows no image of.
        if (i == 2) locks.back()["comu_status"] = "9";
    }
    amendEdges(seed);
    addRoleHolders(seed, nowMillis);
}

std::map<std::string, std::string> othersHeld(const Truth& truth, const std::string& address,
                                              const std::vector<std::string>& devices) {
    std::map<std::string, std::string> held;
    truth.service->withDatabase([&](SQLite::Database& db) {
        std::vector<std::string> tables;
        // The user's first-used lock is one row of his that moves from lock to lock: the flow that
        // moves it reads it as its effect.
        SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE '%lock_id%'"
                                    " AND name <> 'lock_favourites'");
        while (names.executeStep()) tables.push_back(names.getColumn(0).getString());
        // One query a table for every other lock, so that the world's many locks cost little.
        std::map<std::int64_t, std::string> addressOf;
        SQLite::Statement locks(db, "SELECT lock_id, address FROM locks WHERE address <> ?");
        locks.bind(1, address);
        while (locks.executeStep()) addressOf[locks.getColumn(0).getInt64()] = locks.getColumn(1).getString();
        std::map<std::int64_t, std::vector<std::string>> rows;
        for (const auto& table : tables) {
            // The table's name comes from the database's own catalogue, never from outside.
            SQLite::Statement q(db, "SELECT * FROM \"" + table +
                                        "\" WHERE lock_id IN (SELECT lock_id FROM locks WHERE address <> ?)");
            q.bind(1, address);
            const int idColumn = q.getColumnIndex("lock_id");
            while (q.executeStep()) {
                std::string row = table + ":";
                for (int i = 0; i < q.getColumnCount(); ++i) row += " " + q.getColumn(i).getString();
                rows[q.getColumn(idColumn).getInt64()].push_back(std::move(row));
            }
        }
        for (const auto& [id, lockAddress] : addressOf) {
            auto& own = rows[id];
            std::sort(own.begin(), own.end());
            auto& text = held[lockAddress];
            for (const auto& row : own) text += row + "\n";
        }
        SQLite::Statement gateways(db, "SELECT node_no, owner || ' ' || info FROM gateways WHERE node_no <> ?");
        gateways.bind(1, address);
        while (gateways.executeStep()) held[gateways.getColumn(0).getString()] += gateways.getColumn(1).getString();
    });
    for (const auto& device : devices) {
        if (device == address) continue;
        auto& text = held[device];
        for (const auto& facet : {lockCards(device), lockPasswords(device), lockOpenings(device), lockRecordsHeld(device)})
            text += "on the device, " + facet.name + ": " + facet.read(truth) + "\n";
        const auto& state = truth.device(device)->engine().state();
        text += "on the device: network " + state.wifiSsid + ", version " + std::to_string(state.softwareVersion) +
                ", sound " + std::to_string(state.audioMode) + ", key confirmed " + (state.keyConfirmed ? "yes" : "no") +
                ", clock set off by " + std::to_string(state.clockOffset) + " s";
    }
    return held;
}

const std::vector<PagedList> kPagedLists = {
    {"the device list", "unlock on the lock's home screen", "lock/list.do", {}, locksListed},
    {"the unlock records of 前门", "read a lock's unlock records from the service", "lock/open_lock_his_list.do",
     {"tap 前门", "wait-for unlockButton", "tap 更多", "wait-for 门禁卡开门"},
     frontDoorRecords,
     HFRecordListViewCtr::kPageSize},
    {"the one-time passwords of 前门", "send a one-time password of a networked lock", "pwd/once_his_list.do",
     {"tap 前门", "wait-for unlockButton", "tap 设置", "wait-for 门锁设置", "tap 一次性密码",
      "wait-for addNewPWHeaderButton"},
     frontDoorOneTimePasswords,
     HFOneTimePWViewCtr::kPageSize},
    {"the gateway list", "set a gateway's Wi-Fi", "node/list.do", {"?tap 网关列表", "wait-for 客厅网关"}, gatewaysListed},
};

Rows tableRows(platform::ui::TableView& table) {
    // From its data source: the table keeps only the cells on screen.
    Rows rows;
    auto source = table.dataSource.lock();
    if (!source) return rows;
    auto delegate = table.tableDelegate.lock();
    for (int s = 0; s < table.numberOfSections(); ++s) {
        // A header made for the reading is laid out nowhere: its texts, whatever their frames.
        std::string title = source->titleForHeader(table, s);
        if (auto header = delegate ? delegate->viewForHeader(table, s) : nullptr)
            platform::ui::forEachView(header, [&](const platform::ui::ViewPtr& view) {
                if (const auto text = view->displayText(); !text.empty()) title += "\"" + text + "\" ";
                return true;
            });
        for (int r = 0; r < table.numberOfRows(s); ++r)
            if (auto cell = source->cellForRow(table, {s, r})) rows.push_back(title + platform::ui::dumpView(cell));
    }
    return rows;
}

bool rowHolds(const std::string& row, const std::string& text) {
    for (std::size_t at = 0;;) {
        const auto tab = text.find('\t', at);
        if (row.find(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at)) == std::string::npos)
            return false;
        if (tab == std::string::npos) return true;
        at = tab + 1;
    }
}

std::optional<std::string> rowsDiffer(const Rows& shown, const Rows& expected) {
    // Each row shown, by the first expected text it holds; a row holding none (a header) is no row.
    Rows matched;
    for (const auto& row : shown) {
        const auto it = std::find_if(expected.begin(), expected.end(),
                                     [&](const std::string& text) { return rowHolds(row, text); });
        if (it != expected.end()) matched.push_back(*it);
    }
    if (matched == expected) return std::nullopt;
    std::string out = "shows";
    for (const auto& text : matched) out += " " + text;
    out += "; the service lists";
    for (const auto& text : expected) out += " " + text;
    return out;
}

// ---- The world a case runs in.

namespace {
// How late a reply comes that the link's cut overtakes, in virtual seconds: the link goes halfway.
constexpr double kLateBy = 4;
}  // namespace

using platform::bt::ManagerState;

namespace {
// The service's database as the world's seed of a moment left it: made by the first world of the
// moment, copied by the others in place of seeding (a good part of a world's making).
std::filesystem::path& seededAt(std::int64_t moment) {
    static const testing_support::TempDir folder;
    static std::map<std::int64_t, std::filesystem::path> kept;
    auto& file = kept[moment];
    if (file.empty()) file = folder.path() / ("seeded-" + std::to_string(moment) + ".sqlite");
    return file;
}
}  // namespace

void World::startDemo(bool deviceUnseen) {
    const auto moment = startsAt.value_or(sweepMoment());
    clock().advanceTo(moment);
    platform::phone_clock::setOffset(phoneAhead);
    demo = std::make_unique<DemoEnvironment>();
    // Each case signs in afresh, and reaches the service in process.
    demo->serviceOptions.passwordHashRounds = 1;
    demo->serviceOptions.connections.workers = 1;
    demo->amendSeed = amendWorld;
    demo->seedAtMillis = moment / 1000;
    const auto& seeded = seededAt(moment);
    const bool keep = !std::filesystem::exists(seeded);
    if (!keep) demo->seededDatabase = seeded;
    ASSERT_TRUE(demo->start()) << demo->error();
    if (keep)
        demo->service()->withDatabase([&](SQLite::Database& db) {
            SQLite::Database file(seeded.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            SQLite::Backup(file, db).executeStep();
        });
    // After the copy: each world moves its own ids past their edges, once.
    holdEdges(*demo);
    // The demo's locks come listed without the keys their binds would have left with the service.
    demo->service()->withDatabase([&](SQLite::Database& db) {
        for (const auto& lock : devices()) {
            SQLite::Statement q(db, "SELECT lock_id FROM locks WHERE address = ?");
            q.bind(1, lock->ipString());
            const auto& key = lock->engine().state().key;
            if (q.executeStep())
                lockservice::storeLockKey(db, q.getColumn(0).getInt64(),
                                          base64Encode(platform::Bytes(key.begin(), key.end())));
        }
    });
    seedHeadImages();
    if (flow().seed) flow().seed(*demo);
    for (const auto& lock : devices()) {
        lock->engine().faults().beforeRequest = [this, address = lock->ipString()](std::uint16_t code) {
            onCommand(address, code);
        };
        lock->beforeLink = [this, address = lock->ipString()] { onLink(address); };
    }
    installTransport();
    if (deviceUnseen) loseRadio(Fault::Unseen, deviceAt(flow().device));
    application_life::launch();
}

void World::endDemo() {
    application_life::end();
    platform::URLSession::shared().setTransport(nullptr);
    hung.clear();
    secondPhone.reset();
    demo.reset();
}

const OtherPhone& World::otherPhone() {
    if (!secondPhone) secondPhone.emplace(*demo->service(), flow().account);
    return *secondPhone;
}

double World::now() const {
    return platform::RunLoop::main().now() / double(platform::kMicrosPerSecond);
}

std::vector<std::string> World::deviceAddresses() const {
    std::vector<std::string> addresses;
    for (const auto& lock : devices()) addresses.push_back(lock->ipString());
    return addresses;
}

void World::seedHeadImages() {
    platform::ui::Bitmap square{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0x80)};
    const auto image = platform::ui::pixel_codec::encodeJpeg(square, 80);
    std::vector<std::string> users;
    for (const auto* account : {&kDemoUser, &kInstaller}) users.push_back(userIdOf(*demo->service(), account->mobile));
    demo->service()->withDatabase([&](SQLite::Database& db) {
        for (const auto& user : users) {
            const auto id = std::string(2 * lockservice::kHeadImageIdBytes - user.size(), '0') + user;
            SQLite::Statement insert(
                db, "INSERT INTO head_images (image_id, user_id, content_type, data) VALUES (?, ?, 'image/jpeg', ?)");
            insert.bind(1, id);
            insert.bind(2, user);
            insert.bind(3, image.data(), static_cast<int>(image.size()));
            insert.exec();
            SQLite::Statement profile(db, "UPDATE users SET header_img = ? WHERE user_id = ?");
            profile.bind(1, demo->service()->linkBaseURL() + lockservice::kHeadImagePath + "?id=" + id);
            profile.bind(2, user);
            profile.exec();
        }
    });
}

void World::installTransport() {
    transport = platform::InProcessTransport::install(
        [this](const platform::URLRequest& request, platform::InProcessTransport::Responder reply) {
            const auto base = demo->baseURL();
            auto path = request.url.substr(base.size());
            const auto query = path.find('?');
            path.resize(std::min(query, path.size()));
            const auto* strike = record(Step::Request, path);
            formsSent[met.size() - 1] =
                testing_support::decodeForm(query == std::string::npos ? request.body : request.url.substr(base.size() + query + 1));
            if (strike) {
                switch (strike->fault) {
                    case Fault::Hang:
                        hung.push_back(reply);
                        return;
                    case Fault::NotJson:
                        return reply.respond(lockservice::kGarbledStatus, lockservice::kGarbledPage);
                    case Fault::Refused:
                        return reply.respond(200, refusalBody(*strike->refusal));
                    case Fault::SessionEnded:
                    case Fault::SessionElsewhere:
                        // The service has ended the session: what comes after is refused too.
                        endSessions();
                        return reply.respond(200, std::string(R"({"rlt_code":")") +
                                                      (strike->fault == Fault::SessionEnded ? "CM0001"
                                                                                            : "CM0003") +
                                                      R"(","rlt_msg":")" + kSessionLostText + R"("})");
                    case Fault::NoData:
                        return reply.respond(200, withoutData(path, request));
                    case Fault::ShortPage:
                        // Its last row left out, its total kept; answered below.
                        demo->service()->setNextShortPage(path, 1);
                        break;
                    case Fault::NetworkOff:
                        platform::Reachability::setOverride(false);
                        return reply.fail(
                            platform::url_error::make(platform::url_error::kNotConnectedToInternet));
                    case Fault::Relaunch:
                        hung.push_back(reply);
                        relaunchSoon();
                        return;
                    default:
                        break;
                }
            }
            const auto at = met.size() - 1;
            if (holds && holds(path, request, reply, at)) return;
            answer(path, request, reply, at);
        });
}

void World::answer(const std::string& path, const platform::URLRequest& request,
            const platform::InProcessTransport::Responder& reply, std::size_t at) {
    const auto changes = serviceChanges();
    testing_support::answerFromService(*demo->service(), demo->baseURL(), request, reply);
    if (serviceChanges() == changes) return;
    writingPaths.insert(path);
    wrote.insert(at);
}

std::string World::withoutData(const std::string& path, const platform::URLRequest& request) {
    const auto changes = serviceChanges();
    const auto at = met.size() - 1;
    const auto answer = testing_support::answerOf(*demo->service(), demo->baseURL(), request);
    if (serviceChanges() != changes) writingPaths.insert(path);
    if (serviceChanges() != changes) wrote.insert(at);
    auto reply = nlohmann::json::parse(answer ? answer->body : "", nullptr, false);
    if (!reply.is_object()) return "";  // a file: an empty one
    if (reply.value("rlt_code", "") == "KX0000") reply.erase("data");
    return reply.dump();
}

void World::endSessions() {
    demo->service()->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(db, "DELETE FROM sessions WHERE user_id = (SELECT user_id FROM users WHERE account = ?)");
        q.bind(1, flow().account.mobile);
        q.exec();
    });
}

int World::serviceChanges() {
    return demo->service()->withDatabase([](SQLite::Database& db) { return db.getTotalChanges(); });
}

std::string World::refusalBody(const Refusal& refusal) {
    nlohmann::json body = {{"rlt_code", refusal.code}};
    if (refusal.message) body["rlt_msg"] = refusal.message;
    return body.dump();
}

const Strike* World::record(Step::Kind kind, const std::string& what) {
    look();
    const int index = metOfKind[kind]++ - actFrom[kind];
    met.push_back({kind, what});
    metAt.push_back(now());
    for (auto& a : armed) {
        if (a.fired || a.strike.step.kind != kind || a.strike.step.index != index) continue;
        if (a.strike.step.what != what) {
            a.instead = what;
            continue;
        }
        a.fired = true;
        return &a.strike;
    }
    return nullptr;
}

void World::onLink(const std::string& address) {
    const auto* strike = record(Step::Link, address);
    if (!strike) return;
    auto lock = deviceAt(address);
    switch (strike->fault) {
        case Fault::Fail103:
            // Every link of the set-up's tries.
            lock->faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks;
            break;
        case Fault::Fail106:
            lock->faults.endNextLinksAtFirstEvent = 1;
            break;
        case Fault::Exchange:
            lock->engine().faults().degeneratePrimeNext = true;
            break;
        default:
            platform::RunLoop::main().post(platform::RunLoop::kWorld,
                                           [fault = strike->fault, lock] { loseRadio(fault, lock); });
            break;
    }
}

void World::onCommand(const std::string& address, std::uint16_t code) {
    char text[32];
    std::snprintf(text, sizeof text, "%s 0x%04X", address.c_str(), code);
    const auto* strike = record(Step::Command, text);
    if (!strike) return;
    auto lock = deviceAt(address);
    auto& faults = lock->engine().faults();
    auto radio = platform::bt::SimulatedRadio::shared();
    auto later = [](std::function<void()> task) {
        platform::RunLoop::main().post(platform::RunLoop::kWorld, std::move(task));
    };
    switch (strike->fault) {
        case Fault::Mute:
            faults.muteNext.insert(code);
            break;
        case Fault::Wrong:
            faults.garbleNext[code] = locksim::Garble::WrongCode;
            break;
        case Fault::Short:
            faults.garbleNext[code] = locksim::Garble::Short;
            break;
        case Fault::Broken:
            faults.garbleNext[code] = locksim::Garble::Broken;
            break;
        case Fault::Cut:
            faults.cutLinkOn.insert(code);
            break;
        case Fault::Late: {
            // This command's reply only: the delay is read as the reply is sent, right after.
            faults.replyDelayFor[code] = kLateBy;
            later([lock, code] { lock->engine().faults().replyDelayFor.erase(code); });
            platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kLateBy / 2,
                                                [lock, radio] { radio->dropLink(lock); });
            break;
        }
        case Fault::Status:
            // Answered with the status, once carried out or instead.
            if (strike->carriedOut)
                faults.statusOnNext[code] = strike->status;
            else
                faults.answerOnNext[code] = locksim::LockReply{strike->status, {}};
            break;
        case Fault::Undone:
            // Each command of the fault's list (SweepFaults.cpp) with the way its work never comes about.
            if (code == kBleCmdBeginUpdate)
                faults.keepsOldVersion = true;
            else if (code == kBleCmdSetWifiPwd)
                lock->engine().state().wifiJoinFails = true;
            else
                ADD_FAILURE() << "no way to leave command " << code << " undone";
            break;
        case Fault::Away:
        case Fault::BluetoothOff:
        case Fault::BluetoothUnknown:
        case Fault::BluetoothResetting:
            later([fault = strike->fault, lock] { loseRadio(fault, lock); });
            break;
        case Fault::Relaunch:
            relaunchSoon();
            break;
        default:
            break;
    }
}

void World::loseRadio(Fault fault, const std::shared_ptr<locksim::SimulatedLock>& lock) {
    auto radio = platform::bt::SimulatedRadio::shared();
    if (fault == Fault::Away || fault == Fault::Unseen) return lock->setDistance(2 * radio->timing.range);
    if (fault == Fault::BluetoothSilent) {
        // The central the application makes next (as after a link it let go) is the one that hangs.
        radio->withholdFirstStateReports();
        return BleService::sharedInstance()->bleCoreService()->setCentralManager(nullptr);
    }
    radio->setAdapterState(fault == Fault::BluetoothOff       ? ManagerState::PoweredOff
                           : fault == Fault::BluetoothUnknown ? ManagerState::Unknown
                                                              : ManagerState::Resetting);
}

std::vector<Step> World::stepsMet(std::size_t to) const {
    std::vector<Step> steps = {{Step::FirstTouch, 0, flow().device}};
    std::map<Step::Kind, int> index;
    for (std::size_t i = actTimeline; i < to; ++i) {
        const auto& [kind, what] = met[i];
        const int n = index[kind]++;
        // Of a run of the same command (a firmware image's packets), its first two and its last.
        const bool repeated = kind == Step::Command && i >= actTimeline + 2 && met[i - 2].what == what &&
                              i + 1 < to && met[i + 1].what == what;
        if (!repeated) steps.push_back({kind, n, what, i - actTimeline});
    }
    return steps;
}

std::map<std::string, int> World::writesMet(std::size_t from, std::size_t to) const {
    std::map<std::string, int> writes;
    for (std::size_t i = from; i < to; ++i) {
        const auto& [kind, what] = met[i];
        if ((kind == Step::Request && writingPaths.count(what)) ||
            (kind == Step::Command && changesLock(commandCode(what))))
            ++writes[what];
    }
    return writes;
}

std::vector<std::shared_ptr<locksim::SimulatedLock>> World::devices() const {
    return {demo->lock(),        demo->memberLock(),     demo->sideLock(), demo->gateLock(),
            demo->factoryLock(), demo->factoryBleLock(), demo->gateway(),  demo->factoryGateway()};
}

std::shared_ptr<locksim::SimulatedLock> World::deviceAt(const std::string& address) const {
    for (const auto& lock : devices())
        if (lock->ipString() == address) return lock;
    return nullptr;
}

bool World::exchangesKeys(const Step& step) const {
    const auto& what = step.what;
    auto device = deviceAt(step.kind == Step::Command ? what.substr(0, what.find(' ')) : what);
    return device && device->engine().state().lockType == DemoEnvironment::kLockType;
}

void World::relaunchSoon() {
    platform::RunLoop::main().post(platform::RunLoop::kWorld, [this] { relaunch(); });
}

void World::clearFaults() {
    armed.clear();
    hung.clear();
    deadline = std::numeric_limits<double>::infinity();
    platform::Reachability::setOverride(std::nullopt);
    auto radio = platform::bt::SimulatedRadio::shared();
    radio->setAdapterState(ManagerState::PoweredOn);
    for (const auto& lock : devices()) {
        lock->setDistance(1);
        auto& faults = lock->engine().faults();
        faults.muteNext.clear();
        faults.garbleNext.clear();
        faults.cutLinkOn.clear();
        faults.replyDelayFor.clear();
        faults.answerOnNext.clear();
        faults.statusOnNext.clear();
        faults.degeneratePrimeNext = false;
        faults.keepsOldVersion = false;
        lock->engine().state().wifiJoinFails = false;
        lock->faults.failDiscoveryOnNextLinks = 0;
        lock->faults.endNextLinksAtFirstEvent = 0;
    }
    runFor(2);
}
}  // namespace sweep
