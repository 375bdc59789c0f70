// The flows the sweep runs, each with what it changes.

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <tuple>

#include "App/DemoEnvironment.h"
#include "App/TerminalCommand.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Date.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepEdges.h"
#include "tests/App/Sweep/SweepOffers.h"
#include "tests/App/Sweep/SweepScreens.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

std::int64_t fromNow(int days, int minutes) {
    using namespace std::chrono;
    const platform::Micros now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return now + (std::int64_t(days) * 24 * 60 + minutes) * 60 * platform::kMicrosPerSecond;
}

Picked pickedOn(const std::string& dayButton, const std::string& timeButton, std::int64_t micros) {
    const auto day = platform::date::format(micros, "yyyy-MM-dd", kPhoneZoneName);
    const auto time = platform::date::format(micros, "HH:mm", kPhoneZoneName);
    Picked picked{day + " " + time, {}};
    for (const auto& [button, value] : {std::pair{dayButton, day}, std::pair{timeButton, time}})
        picked.lines.insert(picked.lines.end(),
                            {"tap " + button, "choose " + value, "tap 确定", "wait-gone <date sheet>"});
    return picked;
}

const Account kDemoUser = {DemoEnvironment::kMobile, DemoEnvironment::kPassword, "前门"};
const Account kInstaller = {DemoEnvironment::kInstallerMobile, DemoEnvironment::kInstallerPassword, "院门"};

// The user's own page (with the head image), then the system settings.
const Lines kToSystemSettings = {"open HFUserSettingViewCtr", "wait 2", "open HFSystemSettingViewCtr",
                                 "wait-for 系统设置"};
const Lines kSignOut = [] {
    auto lines = kToSystemSettings;
    lines.insert(lines.end(), {"tap \" 退出登录\"", "wait-for 你是否确定注销", "alert 确定",
                               "wait-for 退出成功", "alert 确定"});
    return lines;
}();

namespace {

using D = DemoEnvironment;

// A new password typed in both fields and sent with the button, to the success shown and closed. The
// flows type digits that start with 0, which only a password kept as text keeps.
Lines newPassword(const std::string& digits, const std::string& button, const std::string& success) {
    return {"clear setNewPasswordTF", typeLine("setNewPasswordTF", digits), "clear ensureNewPasswordTF",
            typeLine("ensureNewPasswordTF", digits), "tap " + button, "wait-for " + success, "alert 确定"};
}
// The delete-all screen of either lock kind: its button, yes to its question, the success closed.
const Lines kDeleteAll = {"tap bottomButton", "wait-for 点击确定将删除所有门锁密码", "alert 删除",
                          "wait-for 删除所有密码成功", "alert 确定"};
const Lines kUnlock = {"tap unlockButton", "wait-for 开锁成功", "alert 确定"};

// How often the lock carried out the command.
Facet performed(std::string address, std::uint16_t code) {
    char name[48];
    std::snprintf(name, sizeof name, "the lock's 0x%04X carried out", code);
    return onLock(name, std::move(address), [code](const locksim::LockState& state) {
        const auto it = state.performed.find(code);
        return std::to_string(it == state.performed.end() ? 0 : it->second);
    });
}

// A count the clean run raises by so many: the facet's own value, or the count given.
Facet rising(Facet facet, long long by, std::function<long long(const Truth&)> counted = nullptr) {
    facet.rises = by;
    facet.counted = std::move(counted);
    return facet;
}

// An opening: the lock opens once, and its record reaches the service once; its battery reading too,
// unless one was sent a moment ago (the readings are paced).
std::vector<Facet> opening(const std::string& address, bool batteryDue = true) {
    return {rising(lockOpenings(address), 1),
            rising(serviceRecords(address), 1,
                   serviceCount("SELECT COUNT(*) FROM unlock_records JOIN locks USING (lock_id) WHERE address = ?",
                                address)),
            rising(serviceRows("the service's battery readings",
                               "SELECT COUNT(*) FROM lock_power_history JOIN locks USING (lock_id) WHERE address = ?",
                               address),
                   batteryDue ? 1 : 0)};
}

// What an opening means to make so: its record as the account's, and its battery reading the lock's.
std::vector<Intent> openedBy(const std::string& address, const Account& account) {
    return {openingsRecorded(address, account), batteryAsRead(address)};
}

// A lock bound: the service lists it for its owner with the name given, keeps its key and its function
// password, and the lock has confirmed its key and took its clock.
std::vector<Facet> bound(const std::string& address) {
    return {serviceRows("the service's lock",
                        "SELECT address || ' of ' || owner || ' named ' || IFNULL(json_extract(info, '$.remark_name'),"
                        " '') FROM locks LEFT JOIN lock_profiles USING (lock_id) WHERE address = ?",
                        address),
            onLock("the lock's key confirmed", address,
                   [](const locksim::LockState& state) { return state.keyConfirmed ? "yes" : "no"; }),
            lockClock(address),
            // The function password's digits are drawn afresh each time: its slot, and whether the
            // service keeps it (agreementGaps compares the digits).
            lockPasswordSlots(address), servicePasswordSlots(address)};
}

// The lock's members on the service: who, with what right and remark.
Facet members(std::string address) {
    return serviceRows("the service's members",
                       "SELECT m.user_id || ' ' || m.allow_auth || ' ' || IFNULL(m.remark_user_name, '')"
                       " FROM lock_members m JOIN locks USING (lock_id) WHERE address = ?",
                       std::move(address));
}

// The new card on the service named as typed.
Intent cardNamed(std::string address, std::string name) {
    return oneRowMore("the service's card names",
                      "SELECT IFNULL(remark_name, '') FROM cards JOIN locks USING (lock_id) WHERE address = ?",
                      std::move(address), std::move(name));
}

// The lock's keypad passwords on the service: kind, number, state, name and how long it holds
// (never the digits, which the service draws).
Facet keypadPasswords(std::string address) {
    return serviceRows("the service's keypad passwords",
                       "SELECT pwd_type || '/' || pwd_no || ' ' || IFNULL(status, '') || ' ' || IFNULL(name, '')"
                       " || ' ' || IFNULL(pwd_user_mobile, '') || ' for ' ||"
                       " IFNULL((valid_time_end - valid_time_start) / 60000, '-') || ' min'"
                       " FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?",
                       std::move(address));
}

Facet oneTimePasswordsSent(std::string address) {
    return serviceRows("the service's one-time passwords sent",
                       "SELECT COUNT(*) FROM one_time_password_history JOIN locks USING (lock_id) WHERE address = ?",
                       std::move(address));
}

// The network a device is on, and whether the service heard it online.
std::vector<Facet> onNetwork(const std::string& address) {
    return {onLock("the device's network", address, [](const locksim::LockState& state) { return state.wifiSsid; }),
            serviceRows("the service heard it online", "SELECT 'online' FROM heard_online WHERE address = ?",
                        address)};
}

// The names the service keeps of a lock: its own, its remark, and each user's remark for it.
Facet lockName(std::string address) {
    return serviceRows("the service's names of the lock",
                       "SELECT IFNULL(json_extract(info, '$.name'), '') || ' / ' ||"
                       " IFNULL(json_extract(info, '$.remark_name'), '') FROM lock_profiles JOIN locks USING (lock_id)"
                       " WHERE address = ?1 UNION ALL SELECT user_id || ': ' || r.remark_name FROM lock_remarks r"
                       " JOIN locks USING (lock_id) WHERE address = ?1",
                       std::move(address));
}

Facet softwareVersions(std::string address) {
    return {"the software version, on the lock / on the service", [address](const Truth& truth) {
                const auto onService =
                    serviceRows("", "SELECT json_extract(info, '$.software_version') FROM lock_profiles"
                                    " JOIN locks USING (lock_id) WHERE address = ?",
                                address)
                        .read(truth);
                return std::to_string(truth.device(address)->engine().state().softwareVersion) + " / " + onService;
            }};
}

// Whether the account holds the lock at the address on the service.
std::function<bool(const Truth&)> listedFor(const Account& account, std::string address) {
    return [mobile = std::string(account.mobile), address = std::move(address)](const Truth& truth) {
        return locksOf(*truth.service, mobile).count(address) > 0;
    };
}

// A password the service has been told to take off the lock, waiting for the lock's next opening.
void seedPasswordDeletion(DemoEnvironment& demo) {
    demo.service()->seed({{"password_deletions",
                           {{{"lock_id", lockIdOf(*demo.service(), D::kLockAddress)}, {"pwd_no", std::to_string(kLargestPasswordSlot)}, {"kind", 1}}}}});
    server_commands::Password stale;
    stale.kind = 1;
    stale.slot = kLargestPasswordSlot;
    stale.valid_until = 0xFFFFFFFF;
    stale.digits = "975310";
    demo.lock()->engine().state().passwords[{stale.kind, stale.slot}] = stale;
}

// The lock's members on the service by name, with their right and the end of their key.
constexpr const char* kMembersByName =
    "SELECT IFNULL(u.name, m.user_id) || ' may authorise: ' || m.allow_auth || ', until ' || m.valid_until"
    " FROM lock_members m JOIN locks USING (lock_id) LEFT JOIN users u ON u.user_id = m.user_id"
    " WHERE address = ?";

Intent memberGoes(std::string address, std::string name) {
    return onlyPickedGoes("the lock's members", kMembersByName, std::move(address), std::move(name));
}

// The account's name, as the service keeps it.
constexpr const char* kAccountName = "SELECT IFNULL(name, '') FROM users WHERE account = ?";

// The account's first-used lock, by address, as the service keeps it.
constexpr const char* kFirstUsedOf =
    "SELECT l.address FROM lock_favourites f JOIN locks l USING (lock_id) JOIN users u ON u.user_id = f.user_id"
    " WHERE u.account = ?";

// Every member whose key has ended goes; every other stays.
Intent expiredMembersGo(std::string address) {
    return rowsBecome("the lock's members, those whose keys have ended gone, the others as they were",
                      kMembersByName, std::move(address), [](const Rows& before, const Truth& truth) {
                          Rows kept;
                          for (const auto& row : before)
                              if (std::stoll(row.substr(row.rfind(' ') + 1)) >= truth.trueNow())
                                  kept.push_back(row);
                          return kept;
                      });
}

// The lock's members by name, with their right, remark and how long their key holds.
constexpr const char* kMembersGranted =
    "SELECT IFNULL(u.name, m.user_id) || ' may authorise: ' || m.allow_auth || ', remark ' ||"
    " IFNULL(m.remark_user_name, '') || ', for ' || ((m.valid_until - m.valid_from) / 60) || ' min'"
    " FROM lock_members m JOIN locks USING (lock_id) LEFT JOIN users u ON u.user_id = m.user_id"
    " WHERE address = ?";

// Where a lock is, as its managers set it ("文三路 9 号 in region 330106").
constexpr const char* kLockPlaced =
    "SELECT IFNULL(json_extract(p.info, '$.address'), '-') || ' in region ' ||"
    " IFNULL(json_extract(p.info, '$.region_code'), '-') FROM locks l LEFT JOIN lock_profiles p USING (lock_id)"
    " WHERE l.address = ?";

// The remarks of a lock's members and cards, by the member's and the card's own name ("李四: REMARK").
constexpr const char* kMemberRemarks =
    "SELECT IFNULL(u.name, m.user_id) || ': ' || IFNULL(m.remark_user_name, '') FROM lock_members m"
    " JOIN locks USING (lock_id) LEFT JOIN users u ON u.user_id = m.user_id WHERE address = ?";
constexpr const char* kCardRemarks =
    "SELECT IFNULL(name, card_num) || ': ' || IFNULL(remark_name, '') FROM cards JOIN locks USING (lock_id)"
    " WHERE address = ?";
// The holders of a lock's keypad passwords, by kind and number ("3/1: 王工").
constexpr const char* kKeypadHolders =
    "SELECT pwd_type || '/' || pwd_no || ': ' || IFNULL(pwd_user_name, '') FROM keypad_passwords JOIN locks"
    " USING (lock_id) WHERE address = ?";

void seedGrantee(DemoEnvironment& demo) {
    demo.service()->seed(
        {{"users", {{{"user_id", "31"}, {"account", kGranteeMobile}, {"name", kGrantee}, {"mobile", kGranteeMobile}}}}});
}

// The grantee gets a key of a day, remarked as typed; the other members stay as they were.
Intent grantedADay(std::string address, std::string remark) {
    return oneRowMore("the lock's members", kMembersGranted, std::move(address),
                      std::string(kGrantee) + " may authorise: N, remark " + remark + ", for 1440 min");
}

// The lock's keypad passwords on the service, by holder: "name: window in minutes".
constexpr const char* kKeypadWindows =
    "SELECT IFNULL(pwd_user_name, '-') || ': ' || IFNULL((valid_time_end - valid_time_start) / 60000, '-')"
    " || ' min' FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?";

// The national code of the region the gateway flow picks on the wheel, 浙江省 杭州市 西湖区: unlike the
// wheel's first rows and the phone's stored region.
constexpr const char* kPickedRegion = "330106";

// The network the Wi-Fi flows pick, as each device they set sees it, changed so.
template <class Change>
void changePickedNetwork(DemoEnvironment& demo, Change change) {
    for (const auto& device : {demo.lock(), demo.gateway(), demo.factoryGateway()})
        for (auto& network : device->engine().state().visibleNetworks)
            if (network.ssid == kPickedNetwork) change(network);
}

// The devices the Wi-Fi flows set see their "Home-5G" under that password.
void seedWifiPassword(DemoEnvironment& demo) {
    changePickedNetwork(demo, [](auto& network) { network.password = kWifiPassword; });
}

// The network picked and its password typed, to the success shown and closed.
const Lines kJoinHome = {"wait-for Home-5G",        "tap Home-5G",
                         "wait-for wifiPasswordTF", typeLine("wifiPasswordTF", kWifiPassword),
                         "tap ensureButton",        "wait-for 设置WIFI成功",
                         "alert 确定"};

// A window a user picks on the four buttons of a window form: days and times unlike each other and
// unlike those of any window the demo seeds around the machine's moment (within a month and a half, at
// its minute), in the phone's zone. Each edge as "yyyy-MM-dd HH:mm", and the lines that pick them.
struct PickedWindow {
    std::string start, end;
    Lines lines;
};
PickedWindow pickedWindow() {
    PickedWindow picked;
    for (const auto& [edge, when, text] : {std::tuple{"start", fromNow(52, 6 * 60 + 7), &picked.start},
                                           std::tuple{"end", fromNow(97, 11 * 60 + 31), &picked.end}}) {
        auto on = pickedOn(std::string(edge) + "TimeDateButton", std::string(edge) + "TimeTimeButton", when);
        *text = on.text;
        picked.lines.insert(picked.lines.end(), on.lines.begin(), on.lines.end());
    }
    return picked;
}
const PickedWindow kPicked = pickedWindow();

Lines joined(Lines first, const Lines& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Where the service keeps what it was told of a bound lock, and of a gateway added.
constexpr const char* kLockProfile = "FROM lock_profiles JOIN locks USING (lock_id) WHERE address = ?";
constexpr const char* kGatewayRow = "FROM gateways WHERE node_no = ?";

// A device about to be added advertises versions unlike each other, so one sent for the other shows,
// and has a battery level no other device has.
void seedOwnValues(locksim::SimulatedLock& device) {
    device.engine().state().battery = 47;
    device.engine().state().hardwareVersion = 3;
    device.engine().state().softwareVersion = 0x125;
    device.refresh();
}

// Records kept on the lock for the history read, the last past 2038-01-19.
void seedLockRecords(DemoEnvironment& demo) {
    auto& records = demo.lock()->engine().state().records;
    for (std::uint32_t i = 0; i < 2; ++i) records.push_back({1, 3, 1'700'000'000u + i * 60});
    records.push_back({1, 3, static_cast<std::uint32_t>(kPast2038Seconds)});
}

}  // namespace

// clang-format off
const std::vector<Flow> kFlows = {
    {.name = "unlock on the lock's home screen",
     .to = {"tap 前门", "wait-for unlockButton"},
     .act = kUnlock,
     .success = "开锁成功", .device = D::kLockAddress, .effect = opening(D::kLockAddress),
     .intent = {openingsRecorded(D::kLockAddress, kDemoUser), batteryAsRead(D::kLockAddress),
                levelShown(D::kLockAddress, "N%")},
     .floor = 10},
    {.name = "unlock the first-used lock",
     .to = {"tap setFirstUsedLockerButton", "wait-for 侧门", "tap 前门", "tap 确认", "wait 3", "open HFAddLockerViewCtr",
            "wait-for unlockButton"},
     .act = kUnlock,
     .success = "开锁成功", .device = D::kLockAddress, .effect = opening(D::kLockAddress),
     .intent = openedBy(D::kLockAddress, kDemoUser),
     .floor = 11,
     .resume = {"open HFAddLockerViewCtr", "wait-for unlockButton"},
     .marks = {"the first-used lock", "the first-used lock on its own screen"}},
    // Another lock than the first-used one picked as first-used, on the lock list's own screen for it.
    {.name = "change the first-used lock",
     .to = {"tap setFirstUsedLockerButton", "wait-for 侧门", "tap 侧门", "tap 确认",
            "wait-gone 设置常用锁后，每次登陆可以直接进入该锁主页", "wait-for rightActionButton",
            "tap rightActionButton", "wait-for <popover>", "tap 锁列表", "wait-for 设置常用锁",
            "tap setFirstUsedLockerButton",
            "wait-for 设置常用锁后，每次登陆可以直接进入该锁主页"},
     .act = {"tap 前门", "tap 确认", "wait-gone 设置常用锁后，每次登陆可以直接进入该锁主页"},
     .success = "gone 设置常用锁后，每次登陆可以直接进入该锁主页", .device = D::kLockAddress,
     .effect = {serviceRows("the service's first-used lock", kFirstUsedOf, kDemoUser.mobile)},
     .intent = {rowsBecome("the first-used lock, 前门", kFirstUsedOf, kDemoUser.mobile,
                           [](const Rows&, const Truth&) { return Rows{D::kLockAddress}; })},
     .floor = 2,
     .resume = {"tap setFirstUsedLockerButton", "wait-for 设置常用锁后，每次登陆可以直接进入该锁主页"},
     .marks = {"the first-used lock", "the first-used lock on its own screen"}},
    {.name = "unlock on the older unlock screen",
     .to = {"tap setFirstUsedLockerButton", "wait-for 侧门", "tap 侧门", "tap 确认", "wait 3",
            "open HFBleCalibrationTimeViewController", "wait-for 当前时间", "tap 校准", "wait-for 校准时间成功", "alert 确定",
            "back", "wait-gone 校准门锁时间", "open HFAddLockerViewCtr", "wait-for unlockButton"},
     .act = kUnlock,
     .success = "开锁成功", .device = D::kSideLockAddress, .seenOnTheWay = true, .effect = opening(D::kSideLockAddress),
     .intent = openedBy(D::kSideLockAddress, kDemoUser),
     .floor = 11,
     .resume = {"open HFAddLockerViewCtr", "wait-for unlockButton"}},
    {.name = "unlock from the older list",
     .to = {"open MainViewController", "wait-for 院门", "tap 院门", "wait-for unlockButton"},
     .act = {"tap unlockButton", "wait-for 开锁成功", "alert 确定", "wait-gone unlockButton"},
     .success = "开锁成功", .device = D::kGateLockAddress, .effect = opening(D::kGateLockAddress),
     .intent = openedBy(D::kGateLockAddress, kInstaller),
     .floor = 10,
     .account = kInstaller},
    {.name = "unlock a member's key from the device list",
     .to = {"scroll-to 后门", "tap 后门", "wait-for unlockButton"},
     .act = kUnlock,
     .success = "开锁成功", .device = D::kMemberLockAddress, .effect = opening(D::kMemberLockAddress),
     .intent = {openingsRecorded(D::kMemberLockAddress, kDemoUser), batteryAsRead(D::kMemberLockAddress),
                levelShown(D::kMemberLockAddress, "N%")},
     .floor = 9,
     .marks = {"the first-used lock", "a lock's network state"}},
    {.name = "unlock relaying a password deletion",
     .to = {"tap 前门", "wait-for unlockButton"},
     .act = kUnlock,
     .success = "开锁成功", .device = D::kLockAddress,
     .effect = {lockOpenings(D::kLockAddress), lockPasswords(D::kLockAddress), servicePasswords(D::kLockAddress)},
     .intent = {openingsRecorded(D::kLockAddress, kDemoUser), batteryAsRead(D::kLockAddress),
                lockPasswordGone(D::kLockAddress, "1/" + std::to_string(kLargestPasswordSlot))},
     .floor = 12, .seed = seedPasswordDeletion},
    {.name = "unlock with the command kept from the last opening",
     .to = {"tap 前门", "wait-for unlockButton", "tap unlockButton", "wait-for 开锁成功", "alert 确定", "wait 20"},
     .act = kUnlock,
     .success = "开锁成功", .device = D::kLockAddress, .seenOnTheWay = true, .effect = opening(D::kLockAddress, false),
     .intent = openedBy(D::kLockAddress, kDemoUser),
     .floor = 6},
    {.name = "bind a lock",
     .to = {"tap addMoreLockerButton", "wait-for 添加前请确认", "scroll 开始添加", "tap 开始添加", "wait-for 10.1.9.1"},
     .act = {"tap 10.1.9.1", "wait-for renameTF", "clear renameTF", "type renameTF 车库门", "tap 确定",
             "wait-for 安装门锁成功！", "alert 确定"},
     .success = "安装门锁成功", .device = D::kFactoryLockAddress, .seenOnTheWay = true,
     .effect = bound(D::kFactoryLockAddress),
     .intent = {clockInStep(D::kFactoryLockAddress),
                advertisedAsHeld(D::kFactoryLockAddress, kLockProfile, {"hardware_version", "software_version"}),
                batteryAsRead(D::kFactoryLockAddress)},
     .floor = 9,
     .made = "车库门",
     .use = {"tap 车库门", "wait-for unlockButton", "tap unlockButton", "wait-for 开锁成功", "alert 确定", "back"},
     .madeOnService = listedFor(kDemoUser, D::kFactoryLockAddress),
     .seed = [](DemoEnvironment& demo) { seedOwnValues(*demo.factoryLock()); }},
    {.name = "bind a lock on the older screens",
     .to = {"open MainViewController", "wait-for addButton", "tap addButton", "wait-for 开始绑定", "tap 开始绑定",
            "wait-for 选择门锁"},
     .act = {"scroll 10.1.9.2", "tap 10.1.9.2", "wait-for renameTextField", "clear renameTextField",
             "type renameTextField 库房", "tap 确定", "wait-for 绑定成功", "tap 确定"},
     .success = "绑定成功", .device = D::kFactoryBleLockAddress, .seenOnTheWay = true,
     .effect = bound(D::kFactoryBleLockAddress),
     .intent = {clockInStep(D::kFactoryBleLockAddress),
                advertisedAsHeld(D::kFactoryBleLockAddress, kLockProfile, {"hardware_version", "software_version"}),
                batteryAsRead(D::kFactoryBleLockAddress)},
     .floor = 11, .failures = {"绑定失败", "门锁已被绑定"}, .made = "库房",
     .use = {"tap 库房", "wait-for unlockButton", "tap unlockButton", "wait-for 开锁成功", "alert 确定", "back"},
     .madeOnService = listedFor(kDemoUser, D::kFactoryBleLockAddress),
     .seed = [](DemoEnvironment& demo) { seedOwnValues(*demo.factoryBleLock()); }},
    {.name = "add a door card",
     .to = {"tap 前门", "wait-for unlockButton", "open HFAddDoorCardViewController", "wait-for 添加门卡成员"},
     .act = {"tap 添加门卡", "wait-for renameTF", "clear renameTF", R"(type renameTF "二号 门卡")", "tap 确定",
             "wait-gone 添加门卡成员"},
     .success = "gone 添加门卡成员", .device = D::kLockAddress,
     .effect = {lockCards(D::kLockAddress), serviceCards(D::kLockAddress)},
     .floor = 10,
     // The name's pop-up, by its field: its cancel adds no card.
     .along = {"renameTF"},
     .seed = seedCardsNamedAhead},
    {.name = "delete a door card",
     .to = {"tap 前门", "wait-for 主页", "tap 管理", "wait-for 李四", "scroll 保洁卡", "tap 保洁卡", "wait-for 门卡详情"},
     .act = {"tap 删除门卡", "wait-for 删除门卡，要求手机距离门锁2米之内", "alert 确定", "wait-for 删除门卡成功", "alert 确定"},
     .success = "删除门卡成功", .device = D::kLockAddress,
     .effect = {lockCards(D::kLockAddress), serviceCards(D::kLockAddress)},
     .intent = {cardGoes(D::kLockAddress, "保洁卡")},
     .floor = 7,
     .along = {"删除门卡，要求手机距离门锁2米之内"}},
    {.name = "calibrate the lock's clock",
     .to = {"tap 侧门", "wait-for 主页", "open HFBleCalibrationTimeViewController", "wait-for 当前时间"},
     .act = {"tap 校准", "wait-for 校准时间成功", "alert 确定"},
     .success = "校准时间成功", .device = D::kSideLockAddress, .effect = {lockClock(D::kSideLockAddress)},
     .intent = {clockInStep(D::kSideLockAddress)},
     .floor = 3},
    {.name = "delete all passwords",
     .to = {"tap 前门", "wait-for 主页", "open ResetLockerSecretViewCtr", "wait-for 删除门锁所有密码"},
     .act = {"tap 确定", "wait-for 点击确定将删除所有门锁密码", "alert 确定", "wait-for 删除所有密码成功", "alert 确定"},
     .success = "删除所有密码成功", .device = D::kLockAddress,
     .effect = {performed(D::kLockAddress, 0x6008), lockPasswords(D::kLockAddress), servicePasswords(D::kLockAddress),
                keypadPasswords(D::kLockAddress)},
     .intent = {keypadPasswordsCleared(D::kLockAddress)},
     .floor = 7, .along = {"点击确定将删除所有门锁密码"}},
    {.name = "delete a lock",
     .to = {"tap 侧门", "wait-for unlockButton", R"(open HFBleDeleteAllMembersAndPWViewController {"delectType":1})",
            "wait-for bottomButton"},
     .act = {"tap bottomButton", "wait-for 删除门锁需要在门锁旁边", "alert 删除", "wait-for 删除成功", "alert 确定"},
     .success = "删除成功", .device = D::kSideLockAddress,
     .effect = {performed(D::kSideLockAddress, 0x6008),
                serviceRows("the service's lock", "SELECT address FROM locks WHERE address = ?", D::kSideLockAddress)},
     .intent = {notListedFor(kDemoUser, D::kSideLockAddress)},
     .floor = 6, .along = {"删除门锁需要在门锁旁边"}},
    {.name = "delete all passwords and cards from the settings",
     .to = {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll 删除所有密码|门卡", "tap 删除所有密码|门卡",
            "wait-for bottomButton"},
     .act = kDeleteAll,
     .success = "删除所有密码成功", .device = D::kLockAddress,
     .effect = {performed(D::kLockAddress, 0x6008), lockPasswords(D::kLockAddress), servicePasswords(D::kLockAddress),
                keypadPasswords(D::kLockAddress), lockCards(D::kLockAddress), serviceCards(D::kLockAddress)},
     .intent = {keypadPasswordsCleared(D::kLockAddress)},
     .floor = 7, .along = {"点击确定将删除所有门锁密码"}},
    {.name = "set the lock's reminders",
     .to = {"tap 前门", "wait-for 主页", "open HFRemindSoundViewController",
            "wait-for selectSwitch-操作提醒 (密码操作、用户/门卡管理)"},
     .act = {R"x(tap "selectSwitch-操作提醒 (密码操作、用户/门卡管理)")x", "wait-for 设置成功", "alert 确定"},
     .success = "设置成功", .device = D::kLockAddress,
     .effect = {onLock("the lock's sound mode", D::kLockAddress,
                       [](const locksim::LockState& state) { return std::to_string(state.audioMode); })},
     .intent = {soundReminderIs(D::kLockAddress, false)},
     .floor = 6,
     .shows = {withOtherSide(switchShows("the operation reminder", "selectSwitch-操作提醒 (密码操作、用户/门卡管理)",
                                         reminderOn(D::kLockAddress, "voice", "operation")),
                             switchShows("", "selectSwitch-操作提醒 (密码操作、用户/门卡管理)", soundOn(D::kLockAddress)))}},
    {.name = "set the lock's push reminders",
     .to = {"tap 前门", "wait-for 主页", R"(open HFRemindSettingViewController {"remindType":1})",
            "wait-for selectSwitch-门锁断网"},
     .act = {"tap selectSwitch-门锁断网", "tap back", "wait-gone 消息提醒设置"},
     .success = nullptr, .device = D::kLockAddress,
     .effect = {serviceRows("the service's reminder settings",
                            "SELECT s.kind || ' ' || s.user_id || ' ' || s.name || '=' || s.value"
                            " FROM lock_reminder_settings s JOIN locks USING (lock_id) WHERE address = ?",
                            D::kLockAddress)},
     .intent = {pushReminderIs(D::kLockAddress, kDemoUser, "lock_no_network", false)},
     .floor = 3,
     .shows = {switchShows("the reminder of the lock off the network", "selectSwitch-门锁断网",
                           reminderOn(D::kLockAddress, "push", "lock_no_network", &kDemoUser),
                           true)}},
    {.name = "rename a lock",
     .to = {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置"},
     .act = {"tap 门锁名称", "wait-for nameTextField", "clear nameTextField", "type nameTextField 大门", "tap 确定",
             "wait-for 修改成功", "alert 确定"},
     .success = "修改成功", .device = D::kLockAddress, .effect = {lockName(D::kLockAddress)},
     .floor = 2,
     .shows = {listShows("the lock's name", nameListed(kDemoUser, D::kLockAddress)),
               rowShows("the lock's name in its settings", "门锁名称", nameListed(kDemoUser, D::kLockAddress))},
     .backTo = [](const Truth& truth) {
         return Lines{"tap " + nameListed(kDemoUser, D::kLockAddress)(truth), "wait-for 主页", "tap 设置",
                      "wait-for 门锁设置"};
     }},
    // The lock's address: a region picked on the sheet and the street typed over the one it holds.
    {.name = "set a lock's address",
     .to = {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll 门锁地址", "tap 门锁地址",
            "wait-for locationBtn"},
     .act = {"tap locationBtn", "choose 浙江省", "choose 杭州市", "choose 西湖区", "tap 确定",
             "clear addressTextField", "type addressTextField 文三路 9 号", "tap saveButton", "wait-for 修改成功",
             "alert 确定"},
     .success = "修改成功", .device = D::kLockAddress,
     .effect = {serviceRows("the lock's address", kLockPlaced, D::kLockAddress)},
     .seed = seedLockPlaced},
    {.name = "calibrate a networked lock's clock from its settings",
     .to = {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll 校准时间", "tap 校准时间",
            "wait-for 当前时间"},
     .act = {"tap 校准", "wait-for 校准时间成功", "alert 确定"},
     .success = "校准时间成功", .device = D::kLockAddress, .effect = {lockClock(D::kLockAddress)},
     .intent = {clockInStep(D::kLockAddress)},
     .floor = 3,
     .seed = [](DemoEnvironment& demo) { demo.lock()->engine().state().clockOffset = -300; }},
    {.name = "set the function password",
     .to = {"tap 前门", "wait-for unlockButton", "open SetLockerPWViewCtr", "wait-for 设置功能密码"},
     .act = newPassword("02468135", "setPWButton", "设置功能密码成功"),
     .success = "设置功能密码成功", .device = D::kLockAddress,
     .effect = {lockPasswords(D::kLockAddress), servicePasswords(D::kLockAddress)},
     .floor = 4},
    {.name = "set the unlock password",
     .to = {"tap 前门", "wait-for unlockButton", "open HFOPenDoorPassWordViewController", "wait-for 开锁密码页面"},
     .act = newPassword("024680", "entrueButton", "设置开锁密码成功"),
     .success = "设置开锁密码成功", .device = D::kLockAddress,
     .effect = {lockPasswords(D::kLockAddress), servicePasswords(D::kLockAddress)},
     .floor = 5},
    {.name = "delete a period password",
     .to = {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", "wait-for 王工", "tap 王工",
            "wait-for 时效密码详情"},
     .act = {"tap rightBarButton", "wait-for 确认删除该密码?", "alert 是", "wait-gone 时效密码详情"},
     .success = "gone 时效密码详情", .device = D::kSideLockAddress, .effect = {keypadPasswords(D::kSideLockAddress)},
     .intent = {onlyPickedGoes("the lock's keypad passwords", kKeypadWindows, D::kSideLockAddress, "王工")},
     .floor = 3,
     .along = {"确认删除该密码?"}},
    {.name = "change a period password's window",
     .to = {"tap 侧门", "wait-for 主页", "open HFBleLongTimePWListViewCtr", "wait-for 王工", "tap 王工",
            "wait-for 时效密码详情"},
     .act = joined(kPicked.lines, {"tap 保存", "wait-gone 时效密码详情"}),
     .success = "gone 时效密码详情", .device = D::kSideLockAddress, .effect = {keypadPasswords(D::kSideLockAddress)},
     .intent = {windowPicked(D::kSideLockAddress, "王工", kPicked.start, kPicked.end)},
     .floor = 3,
     .shows = windowShown(D::kSideLockAddress, "王工")},
    {.name = "set the unlock password on the older screen",
     .to = {"tap 前门", "wait-for unlockButton", "open SetCustomizePWViewCtr", "wait-for setPWButton"},
     .act = newPassword("024680", "setPWButton", "设置开锁密码成功"),
     .success = "设置开锁密码成功", .device = D::kLockAddress,
     .effect = {lockPasswords(D::kLockAddress), servicePasswords(D::kLockAddress)},
     .floor = 5},
    {.name = "delete all passwords of a Bluetooth-only lock",
     .to = {"tap 侧门", "wait-for unlockButton", R"(open HFBleDeleteAllMembersAndPWViewController {"delectType":0})",
            "wait-for bottomButton"},
     .act = kDeleteAll,
     .success = "删除所有密码成功", .device = D::kSideLockAddress,
     .effect = {performed(D::kSideLockAddress, 0x6008), keypadPasswords(D::kSideLockAddress)},
     .intent = {keypadPasswordsCleared(D::kSideLockAddress)},
     .floor = 8,
     .along = {"点击确定将删除所有门锁密码"}},
    {.name = "remove a member",
     .to = {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 张三", "wait-for 用户详情",
            "tap rightBarBtn", "wait-for 确认删除"},
     .act = {"tap 确认删除", "wait-for 删除成功", "alert 确定", "wait-gone 确认删除"},
     .success = "删除成功", .device = D::kSideLockAddress, .effect = {members(D::kSideLockAddress)},
     .intent = {memberGoes(D::kSideLockAddress, "张三")},
     .floor = 4,
     // Its question is a screen of its own, answered by its button or left by its back.
     .along = {"确认删除"}},
    {.name = "clear the expired members",
     .to = {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 查看过期用户", "wait-for 王五"},
     .act = {"tap clearExpiredButton", "wait-for 确定删除？", "alert 确定", "wait-gone clearExpiredButton"},
     .success = nullptr, .device = D::kSideLockAddress, .effect = {members(D::kSideLockAddress)},
     .intent = {expiredMembersGo(D::kSideLockAddress)},
     .floor = 4,
     .along = {"确定删除？"}},
    {.name = "withdraw a key on the older screens",
     .to = {"tap 侧门", "wait-for 主页", "open MainTabberViewController", "wait-for 概述", "tap 管理", "wait-for 李四",
            "tap 李四", "wait-for 授权详情"},
     .act = {"tap 取消授权", "wait-for 确认取消授权？", "alert 确认", "wait-for 删除成功", "alert 确定"},
     .success = "删除成功", .device = D::kSideLockAddress, .effect = {members(D::kSideLockAddress)},
     .intent = {memberGoes(D::kSideLockAddress, "李四")},
     .floor = 3,
     .along = {"确认取消授权？"}},
    {.name = "send a key holder a password on the older screens",
     .to = {"tap 侧门", "wait-for 主页", "open MainTabberViewController", "wait-for 概述", "tap 管理", "wait-for 李四",
            "tap 李四", "wait-for 授权详情"},
     .act = {"tap 下发密码", "wait-for 确认继续下发密码？", "alert 确定", "wait-for 下发密码成功", "alert 确定"},
     .success = "下发密码成功", .device = D::kSideLockAddress,
     .effect = {keypadPasswords(D::kSideLockAddress), oneTimePasswordsSent(D::kSideLockAddress)},
     .intent = {keypadPasswordSent(D::kSideLockAddress, "13900139002", "", ToldBy::Service)},
     .floor = 2,
     .along = {"确认继续下发密码？"}},
    {.name = "send a one-time password on the older send-key screen",
     .to = {"tap 侧门", "wait-for 主页", R"(open SendKeyViewController {"sendkeyType":0})", "wait-for 发送一次性密码"},
     // The name first: the sign-in screen has a field of the number's name.
     .act = {"clear nameTextField", "type nameTextField 小孙", "clear iphoneField", "type iphoneField 13900139005",
             "tap 确认", "wait-for 确认继续下发密码？", "alert 确定", "wait-for 侧门门锁的开锁密码是：", "sms sent"},
     .success = "侧门门锁的开锁密码是：", .device = D::kSideLockAddress,
     .effect = {keypadPasswords(D::kSideLockAddress), oneTimePasswordsSent(D::kSideLockAddress)},
     .floor = 3,
     .along = {"确认继续下发密码？"},
     .marks = {"a one-time password's end"}},
    // The lock picked in the older lock choice, as a user does: neither the first listed nor the
    // first-used one.
    {.name = "grant a key on the older send-key screen",
     .to = {"open AllocationKeyViewController", "wait-for 侧门", "tap 侧门", "wait-for sendbutton"},
     .act = {"clear iphoneField", typeLine("iphoneField", kGranteeMobile), "clear nameTextField",
             "type nameTextField 小钱", "tap oneDayButton", "tap sendbutton", "wait-for 确认给用户", "alert 确定",
             "wait-for 授权成功"},
     .success = "授权成功", .device = D::kSideLockAddress, .effect = {members(D::kSideLockAddress)},
     .floor = 2,
     .along = {"确认给用户"}, .seed = seedGrantee},
    // From a Bluetooth-only lock's members tab, with the window the form opens with (a week).
    {.name = "add a member on a Bluetooth-only lock",
     .to = {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户"},
     .act = {"tap headerAddButton", "wait-for addBtn", "clear phoneField", std::string("type phoneField ") + kGranteeMobile,
             "clear remarkNameField", "type remarkNameField 小钱", "tap addBtn", "wait-for 授权成功", "alert 确定"},
     .success = "授权成功", .device = D::kSideLockAddress, .effect = {members(D::kSideLockAddress)},
     .floor = 2,
     .seed = seedGrantee},
    // The owner hands a Bluetooth-only lock over from its members tab, the receiver's number typed twice;
    // the hand-over keeps the lock's region.
    {.name = "hand a Bluetooth-only lock over",
     .to = {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户"},
     .act = {"tap handOverButton", "wait-for 开始移交", "tap changeBtn", "wait-for 派工单号:",
             std::string("type mobileField ") + kGranteeMobile, std::string("type mobileAgainField ") + kGranteeMobile,
             "tap 移交门锁", "scroll 确认移交", "tap changeBtn", "wait-for 确认移交门锁给用户", "tap ensureButton",
             "wait-for 移交成功", "alert 确定"},
     .success = "移交成功", .device = D::kSideLockAddress,
     .effect = {serviceRows("the service's lock owner and hand-over",
                            "SELECT l.owner || ' ' || IFNULL(h.to_user_id, '-') FROM locks l LEFT JOIN lock_handovers h"
                            " ON h.lock_id = l.lock_id WHERE l.address = ?",
                            D::kSideLockAddress),
                members(D::kSideLockAddress)},
     .intent = {notListedFor(kDemoUser, D::kSideLockAddress)},
     .floor = 2,
     .seed = seedGrantee},
    {.name = "remove a family member",
     .to = {"tap 前门", "wait-for 主页", "tap 管理", "wait-for 李四", "tap 李四", "wait-for 成员详情"},
     .act = {"tap 删除用户", "wait-for 确定删除成员！", "alert 确定", "wait-for 已完成删除", "alert 确定"},
     .success = "已完成删除", .device = D::kLockAddress, .effect = {members(D::kLockAddress)},
     .intent = {memberGoes(D::kLockAddress, "李四")},
     .floor = 5,
     .along = {"确定删除成员！"}},
    {.name = "set a gateway's Wi-Fi",
     .to = {"?tap 网关列表", "wait-for 客厅网关", "tap 客厅网关", "wait-for WiFi设置"},
     .act = joined({"tap WiFi设置", "wait-for 获取WIFI列表成功", "alert 确定"}, kJoinHome),
     .success = "设置WIFI成功", .device = D::kGatewayAddress, .effect = onNetwork(D::kGatewayAddress),
     .floor = 9,
     .along = {"获取WIFI列表成功", "wifiPasswordTF"}, .seed = seedWifiPassword,
     .marks = {"the network the device is on", "a gateway's network state", "a gateway picked",
               "a gateway's network state on its details"}},
    {.name = "delete a gateway",
     .to = {"?tap 网关列表", "wait-for 客厅网关", "tap 客厅网关", "wait-for WiFi设置"},
     .act = {"scroll 删除网关", "tap 删除网关", "wait-for 确定删除该网关吗？", "tap 确定", "wait-for 删除成功",
             "alert 确定"},
     .success = "删除成功", .device = D::kGatewayAddress,
     .effect = {serviceRows("the service's gateway", "SELECT node_no || ' of ' || owner FROM gateways WHERE node_no = ?",
                            D::kGatewayAddress)},
     .floor = 1,
     .along = {"确定删除该网关吗？"}},
    {.name = "set a lock's Wi-Fi",
     .to = {"tap 前门", "wait-for 主页", "tap 设置", "wait-for 门锁设置", "scroll wifi设置", "tap wifi设置",
            "wait-for WiFi设置说明"},
     .act = joined({"tap ensureButton", "wait-for 获取WIFI列表成功", "alert 确定"}, kJoinHome),
     .success = "设置WIFI成功", .device = D::kLockAddress, .effect = onNetwork(D::kLockAddress),
     .floor = 9,
     .along = {"获取WIFI列表成功", "wifiPasswordTF"}, .seed = seedWifiPassword,
     .marks = {"the network the device is on", "a lock's network state", "the first-used lock"}},
    {.name = "update a lock's firmware",
     .to = {"tap 前门", "wait-for unlockButton", "tap 设置", "wait-for 门锁设置", "scroll 门锁升级", "tap 门锁升级",
            "wait-for 1.1.2"},
     .act = {"tap bottomUpdateButton", "wait-for 发现新版本系统", "alert 更新", "wait-for 更新成功！", "alert 确定"},
     .success = "更新成功", .device = D::kLockAddress, .effect = {softwareVersions(D::kLockAddress)},
     .intent = {runsVersion(D::kLockAddress, 274)},
     .floor = 9,
     // The image goes to the lock in parts.
     .repeats = {"0x600D"}, .along = {"发现新版本系统"},
     .shows = {withOtherSide(rowShows("the lock's version", "当前版本:", firmwareOf(D::kLockAddress), "?"),
                             rowShows("", "", firmwareToldOf(D::kLockAddress)))}},
    {.name = "add a gateway and set its Wi-Fi",
     // From the list's top: a failed case's seek left it scrolled down, to the gateway added last.
     .to = {"?tap 网关列表", "scroll 客厅网关", "wait-for 客厅网关", "tap + 添加", "wait-for 添加网关", "scroll startButton", "tap startButton",
            "wait-for 10.9.0.2"},
     .act = joined({"tap 10.9.0.2", "wait-for HFAddGatewayAlertView", "type remarkNameTF 书房网关", "tap areaInfoTF",
             "wait-for sureButton", "choose 浙江省", "choose 杭州市", "choose 西湖区", "tap sureButton", "type detailLocationTF 中关村大街2号", "tap saveButton",
             "wait-for 获取WIFI列表成功", "alert 确定"}, kJoinHome),
     .success = "设置WIFI成功", .device = D::kFactoryGatewayAddress, .seenOnTheWay = true,
     .effect = {serviceRows("the service's gateway",
                            "SELECT node_no || ' of ' || owner || ' named ' || IFNULL(json_extract(info, '$.remark_name'),"
                            " '') FROM gateways WHERE node_no = ?",
                            D::kFactoryGatewayAddress),
                onNetwork(D::kFactoryGatewayAddress)[0], onNetwork(D::kFactoryGatewayAddress)[1]},
     .intent = {advertisedAsHeld(D::kFactoryGatewayAddress, kGatewayRow,
                                 {"hardware_version", "software_version", "type"})},
     .floor = 11, .along = {"获取WIFI列表成功", "wifiPasswordTF"}, .made = "书房网关",
     .madeOnService = [](const Truth& truth) {
         return serviceRows("", "SELECT node_id FROM gateways WHERE node_no = ?", D::kFactoryGatewayAddress)
                    .read(truth) != "none";
     },
     .seek = {"?tap 网关列表", "refresh"},
     .seed = [](DemoEnvironment& demo) {
         seedWifiPassword(demo);
         seedOwnValues(*demo.factoryGateway());
     },
     .marks = {"the network the device is on", "a gateway's network state", "a gateway picked",
               "a gateway's network state on its details"}},
    {.name = "send a one-time password over Bluetooth",
     .to = {"tap 侧门", "wait-for 主页", "open HFBleSendPWViewCtr", "wait-for 发送密码"},
     .act = {"clear sendOneTimePWPhoneNumberTF", "type sendOneTimePWPhoneNumberTF 13900001111",
             "clear sendOneTimePWUserRemarkNameTF", "type sendOneTimePWUserRemarkNameTF 小李", "tap 下发",
             "wait-for 【岚启智能】您的开锁密码是：", "sms sent"},
     .success = "【岚启智能】您的开锁密码是：", .device = D::kSideLockAddress,
     .effect = {keypadPasswords(D::kSideLockAddress), oneTimePasswordsSent(D::kSideLockAddress)},
     .floor = 3},
    {.name = "send a one-time password of a networked lock",
     .to = {"tap 前门", "wait-for unlockButton", "tap 设置", "wait-for 门锁设置", "tap 一次性密码",
            "wait-for addNewPWHeaderButton", "tap addNewPWHeaderButton", "wait-for 发送一次性密码"},
     .act = {"clear mobileTF", "type mobileTF 13900001111", "clear userNameTF", "type userNameTF 小周", "tap 下发",
             "wait-for 确认继续下发密码？", "alert 确定",
             "wait-for 【岚启智能】您的开锁密码是：", "sms sent"},
     .success = "【岚启智能】您的开锁密码是：", .device = D::kLockAddress,
     .effect = {keypadPasswords(D::kLockAddress), oneTimePasswordsSent(D::kLockAddress)},
     .floor = 3,
     .along = {"确认继续下发密码？"}},
    {.name = "send a period password",
     .to = {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 密码", "wait-for 有效期密码",
            "tap headerAddButton", "wait-for 发送密码", "tap 时效密码", "wait-for 一周"},
     .act = joined(joined({"clear sendLongTimePWPhoneNumberTF", "type sendLongTimePWPhoneNumberTF 13900002222",
                           "clear sendLongTimePWUserRemarkNameTF", "type sendLongTimePWUserRemarkNameTF 小王",
                           "tap 自定义"},
                          kPicked.lines),
                   {"tap longTimePWSendButton", "wait-gone 发送密码"}),
     .success = "gone 发送密码", .device = D::kSideLockAddress, .effect = {keypadPasswords(D::kSideLockAddress)},
     .floor = 4},
    {.name = "update a lock's firmware on the older screen",
     .to = {"tap 前门", "wait-for unlockButton", "open MainTabberViewController", "wait-for 概述", "tap 设置",
            "wait-for 删除门锁所有密码", "scroll 门锁系统更新", "tap 门锁系统更新", "wait-for updateSoftButton"},
     .act = {"tap updateSoftButton", "wait-for 发现新版本系统", "alert 更新", "wait-for 更新成功！", "alert 确定"},
     .success = "更新成功", .device = D::kLockAddress, .effect = {softwareVersions(D::kLockAddress)},
     .intent = {runsVersion(D::kLockAddress, 274)},
     .floor = 8,
     .repeats = {"0x600D"}, .along = {"发现新版本系统"}},
    {.name = "test the connection to a lock",
     .to = {"open BLTCMainListTestViewCtr", "wait-for 前门", "tap 前门", "wait-for AutoUnlockVC", "tap AutoUnlockVC",
            "wait-for 设置要连接的ip", "type ipString 10.1.2.3", "alert 确定", "wait-for 连接测试"},
     .act = {"tap 连接测试", "wait-for 连接成功：1", "wait-gone <busy>"},
     .success = "连接成功：1", .device = D::kLockAddress,
     .effect = {{"the connections it counts, against the key exchanges the lock ran",
                 [](const Truth& truth) {
                     return std::string(truth.shown("连接成功：1") ? "counts 1" : "counts 0") + ", exchanges " +
                            std::to_string(truth.device(D::kLockAddress)->engine().exchangeCount());
                 }}},
     .floor = 2, .failures = {"连接失败：1"}},
    {.name = "read a lock's unlock records",
     .to = {"open BLTCMainListTestViewCtr", "wait-for 前门", "tap 前门", "wait-for GetUnlockHistoryViewCtr",
            "tap GetUnlockHistoryViewCtr", "wait-for 获取开门记录"},
     .act = {"tap 获取开门记录", "wait-for 获取记录3条", "alert 确定", "wait-gone <busy>"},
     .success = "获取记录3条", .device = D::kLockAddress,
     .effect = {lockRecordsHeld(D::kLockAddress), serviceRecords(D::kLockAddress)},
     .intent = {recordsUploadedAsHeld(D::kLockAddress)},
     .floor = 4,
     .seed = seedLockRecords},
    {.name = "read a lock's unlock records from the service",
     .to = {"tap 前门", "wait-for unlockButton"},
     .act = {"tap 更多", "wait-for 开门记录", "wait-for 门禁卡开门"},
     .success = "门禁卡开门", .device = D::kLockAddress,
     .effect = {{"the records it shows, against the service's",
                 [](const Truth& truth) {
                     const auto records = serviceRecords(D::kLockAddress).read(truth);
                     return std::string(truth.shown("门禁卡开门") ? "shows" : "shows none") + " of " + records;
                 }}},
     .floor = 2},
};
// clang-format on

// ---- What people type: the inputs of each field kind, and the flows that type ----

namespace {

bool asciiDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One value for every field of the run.
std::string held(const std::map<std::string, std::string>& values, const std::string& field) {
    return values.at(field);
}

}  // namespace

bool validFor(FieldKind kind, const std::string& text) {
    switch (kind) {
        case FieldKind::KeypadPassword:
            return text.size() >= 6 && text.size() <= 16 && asciiDigits(text);
        case FieldKind::Mobile:
            return text.size() == 11 && asciiDigits(text);
        default:
            return !text.empty();
    }
}

const std::vector<Input>& inputsOf(FieldKind kind) {
    // A name is kept as typed, blanks and all; only ASCII digits make a keypad password or a number,
    // so a field of digits refuses the rest or hands on the digits alone. Every kind meets the marks a
    // form body or a query gives a meaning to (and a terminal line: quotes, a backslash), among blanks,
    // and a text that looks encoded already: kept as typed, or refused with the digits alone kept.
    static const std::vector<Input> kKeypad = {
        {"Chinese", "一二三四五六", {}, true},
        {"an emoji", "0246🔑80", {"024680"}, true},
        // The lock takes 4 to 12 digits, and the service says so of a longer one.
        {"the longest", "012345678901", {"012345678901"}},
        {"16 digits", "0123456789012345", {"0123456789012345"}, true},
        {"a leading zero", "013579", {"013579"}},
        {"spaces around and inside", " 0246 80 ", {"024680"}, true},
        {"full-width digits", "０２４６８０", {"024680"}, true},
        {"form and query marks", "0+2&4=6%8#0?1/3\\5'7\"9 ", {"02468013579"}, true},
    };
    static const std::vector<Input> kMobile = {
        {"Chinese", "一三九零零零零一一一一", {}, true},
        {"an emoji", "139📱00001111", {"13900001111"}, true},
        {"the longest", "13900001111", {"13900001111"}},
        {"a leading zero", "01390000111", {"01390000111"}, true},
        {"spaces around and inside", " 139 0000 1111 ", {"13900001111"}, true},
        {"full-width digits", "１３９００００１１１１", {"13900001111"}, true},
        {"form and query marks", "+1\"3'9/0?0#0%0=1&1\\1 1", {"13900001111"}, true},
    };
    // Each input of a name or a password kept as typed, in turn.
    const auto asTyped = [](std::vector<std::string> texts) {
        static const char* const kNames[] = {"Chinese",
                                             "an emoji",
                                             "the longest",
                                             "a leading zero",
                                             "spaces around and inside",
                                             "full-width digits",
                                             "form and query marks",
                                             "percent-encoded already, and runs of plus"};
        std::vector<Input> inputs;
        for (std::size_t i = 0; i < texts.size(); ++i) inputs.push_back({kNames[i], texts[i], {texts[i]}});
        return inputs;
    };
    // The marks within a name's 16 characters; a network's password has room for each between letters.
    constexpr const char* kMarks = "a+b&c=%20 #?/\\'\"";
    constexpr const char* kEncoded = "%2B%26++%3D";
    static const std::vector<Input> kName = asTyped(
        {"车库侧门", "车库🚗门", "一二三四五六七八九十甲乙丙丁戊🔑", "0号门", " 车 库 ", "１号门", kMarks, kEncoded});
    static const std::vector<Input> kWifi =
        asTyped({"我家的无线网络密码", "home🏠2026wifi", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!",
                 "02468013", " home 2026 ", "１２３４５６７８", "a+b&c=d%20e#f?g/h\\i'j\"k l", kEncoded});
    // The sign-in takes 6 to 16 characters.
    static const std::vector<Input> kAccount = asTyped({"我的开锁密码", "lock🔑2026", "0123456789abcdeF", "02468013",
                                                        " lock 2026 ", "１２３４５６７８", kMarks, kEncoded});
    // A network's name is up to 32 bytes, in any script.
    static const std::vector<Input> kNetwork = {
        {"Chinese", "我家的网络", {"我家的网络"}},
        {"an emoji", "家🏠Wi-Fi", {"家🏠Wi-Fi"}},
        {"32 bytes", "中关村大街二号楼书房5G", {"中关村大街二号楼书房5G"}},
        {"form and query marks", kMarks, {kMarks}},
        {"percent-encoded already, and runs of plus", kEncoded, {kEncoded}},
    };
    switch (kind) {
        case FieldKind::KeypadPassword: return kKeypad;
        case FieldKind::Mobile: return kMobile;
        case FieldKind::Name: return kName;
        case FieldKind::WifiPassword: return kWifi;
        case FieldKind::NetworkName: return kNetwork;
        case FieldKind::AccountPassword: return kAccount;
    }
    return kName;
}

namespace {

using Held = std::map<std::string, std::string>;

constexpr const char* kOldPasswordField = "logInPassWordTextField";
constexpr const char* kNewPasswordField = "newLogInPassWordTextField";
constexpr const char* kNewNumberField = "iphoneNumberTextField";

// The account's number as typed, which it then signs in with.
Typing numbering(const char* flow) {
    return {flow, {{kNewNumberField, FieldKind::Mobile}}, [](const Held& h) {
                return std::vector<Intent>{signedInAs(held(h, kNewNumberField), kDemoUser.password, kDemoUser.lock)};
            }};
}

// The account's name as typed.
Typing namingAccount(const char* flow) {
    return {flow, {{"nameTextField", FieldKind::Name}}, [](const Held& h) {
                return std::vector<Intent>{rowsBecome("the account's name as typed", kAccountName, kDemoUser.mobile,
                                                      [typed = held(h, "nameTextField")](const Rows&, const Truth&) {
                                                          return Rows{typed};
                                                      })};
            }};
}

// The devices see the network picked by the name and under the password typed.
void networkAsTyped(DemoEnvironment& demo, const Held& h) {
    changePickedNetwork(demo, [&](auto& network) {
        network.ssid = held(h, kNetworkField);
        network.password = held(h, "wifiPasswordTF");
    });
}

Typing joining(const char* flow, const std::string& address) {
    return {flow, {{kNetworkField, FieldKind::NetworkName}, {"wifiPasswordTF", FieldKind::WifiPassword}},
            [address](const Held& h) {
                return std::vector<Intent>{joinedNetwork(address, held(h, kNetworkField), held(h, "wifiPasswordTF"))};
            },
            networkAsTyped};
}

// The remark of the member or the card of "前门" named (the key of `remarks`' rows) as typed.
Typing remarking(const char* flow, const char* field, const char* what, const char* remarks, const char* address,
                 std::string key) {
    return {flow, {{field, FieldKind::Name}}, [=](const Held& h) {
                return std::vector<Intent>{remarkBecomes(what, remarks, address, key, held(h, field))};
            }};
}

// What a search finds, listed late (past the first page of a list without a search): the demo user's
// lock and gateway named by the text a flow's seed or a typing types, after this mark.
constexpr const char* kFound = "搜得";
constexpr const char* kSearchedLock = "10.1.8.7";
constexpr const char* kSearchedGateway = "10.1.7.21";

void lockNamedFor(DemoEnvironment& demo, const std::string& typed) {
    demo.service()->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(db, "INSERT OR REPLACE INTO lock_remarks (lock_id, user_id, remark_name)"
                                " SELECT lock_id, owner, ? FROM locks WHERE address = ?");
        q.bind(1, kFound + typed);
        q.bind(2, kSearchedLock);
        q.exec();
    });
}

void gatewayNamedFor(DemoEnvironment& demo, const std::string& typed) {
    demo.service()->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(db, "UPDATE gateways SET info = json_set(info, '$.remark_name', ?) WHERE node_no = ?");
        q.bind(1, kFound + typed);
        q.bind(2, kSearchedGateway);
        q.exec();
    });
}

// A search for the text typed into the field shows the device named by it.
Typing searching(const char* flow, const char* field, void (*named)(DemoEnvironment&, const std::string&)) {
    return {flow, {{field, FieldKind::Name}},
            [=](const Held& h) { return std::vector<Intent>{shownOnScreen(kFound + held(h, field))}; },
            [=](DemoEnvironment& demo, const Held& h) { named(demo, held(h, field)); }};
}

// The demo user's account is the number given, and signs in with the password given.
void demoAccountIs(DemoEnvironment& demo, const std::string& mobile, const std::string& password) {
    auto& service = *demo.service();
    const auto salt = lockservice::LockService::randomHex(16);
    const auto hash = service.hashPassword(password, salt);
    service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(db, "UPDATE users SET account = ?1, mobile = ?1, salt = ?2, hash = ?3 WHERE account = ?4");
        q.bind(1, mobile);
        q.bind(2, salt);
        q.bind(3, hash);
        q.bind(4, kDemoUser.mobile);
        q.exec();
    });
}

void accountAsTyped(DemoEnvironment& demo, const Held& h) {
    demoAccountIs(demo, held(h, "iphoneField"), held(h, "passwordField"));
}

// The sign-in password typed as the old one is the account's.
void oldPasswordAsTyped(DemoEnvironment& demo, const Held& h) {
    demoAccountIs(demo, kDemoUser.mobile, held(h, kOldPasswordField));
}

Typing settingPassword(const char* flow, int kind) {
    return {flow, {{"setNewPasswordTF", FieldKind::KeypadPassword}}, [kind](const Held& h) {
                return std::vector<Intent>{passwordIs(D::kLockAddress, kind, held(h, "setNewPasswordTF"))};
            }};
}

Typing sendingPassword(const char* flow, const std::string& address, std::string mobile, std::string name,
                       ToldBy told, std::optional<PickedWindow> window = std::nullopt) {
    std::vector<std::pair<std::string, FieldKind>> fields = {{mobile, FieldKind::Mobile}};
    if (!name.empty()) fields.push_back({name, FieldKind::Name});
    return {flow, fields, [=](const Held& h) {
                const auto holder = name.empty() ? std::string() : held(h, name);
                std::vector<Intent> intents = {keypadPasswordSent(address, held(h, mobile), holder, told)};
                if (window) intents.push_back(windowPicked(address, holder, window->start, window->end));
                return intents;
            }};
}

Typing namingLock(const char* flow, const char* field, const std::string& address, bool current) {
    return {flow, {{field, FieldKind::Name}}, [=](const Held& h) {
                std::vector<Intent> intents = {listedAs(kDemoUser, address, held(h, field))};
                if (current) intents.push_back(remarkKept(address, held(h, field)));
                return intents;
            }};
}

}  // namespace

const std::vector<Typing> kTypings = {
    namingLock("bind a lock", "renameTF", D::kFactoryLockAddress, false),
    namingLock("bind a lock on the older screens", "renameTextField", D::kFactoryBleLockAddress, false),
    namingLock("rename a lock", "nameTextField", D::kLockAddress, true),
    namingLock("rename a lock on the older remark screen", "remarkField", D::kLockAddress, true),
    settingPassword("set the function password", server_commands::kFunctionPassword),
    settingPassword("set the unlock password", server_commands::kCustomPassword),
    settingPassword("set the unlock password on the older screen", server_commands::kCustomPassword),
    sendingPassword("send a one-time password on the older send-key screen", D::kSideLockAddress, "iphoneField",
                    "nameTextField", ToldBy::Phone),
    {"grant a key on the older send-key screen",
     {{"iphoneField", FieldKind::Mobile}, {"nameTextField", FieldKind::Name}},
     [](const Held& h) { return std::vector<Intent>{grantedADay(D::kSideLockAddress, held(h, "nameTextField"))}; }},
    {"add a member on a Bluetooth-only lock",
     {{"phoneField", FieldKind::Mobile}, {"remarkNameField", FieldKind::Name}},
     [](const Held& h) {
         const auto remark = held(h, "remarkNameField");
         return std::vector<Intent>{
             memberAdded(D::kSideLockAddress, kGrantee, remark, false),
             presetWindow(D::kSideLockAddress, remark, {"一周", 7}, WindowsOf::Members)};
     }},
    {"hand a Bluetooth-only lock over",
     {{"mobileField", FieldKind::Mobile}},
     [](const Held& h) {
         return std::vector<Intent>{handedOver(D::kSideLockAddress, kGrantee,
                                               held(h, "mobileField") +
                                                   ", order -, operator -, house -/-/-, region 110108, address -")};
     }},
    joining("set a gateway's Wi-Fi", D::kGatewayAddress),
    joining("set a lock's Wi-Fi", D::kLockAddress),
    {"add a gateway and set its Wi-Fi",
     {{"remarkNameTF", FieldKind::Name}, {"detailLocationTF", FieldKind::Name}, {kNetworkField, FieldKind::NetworkName},
      {"wifiPasswordTF", FieldKind::WifiPassword}},
     [](const Held& h) {
         return std::vector<Intent>{
             gatewayAs(D::kFactoryGatewayAddress, held(h, "remarkNameTF"), held(h, "detailLocationTF"),
                       kPickedRegion),
             joinedNetwork(D::kFactoryGatewayAddress, held(h, kNetworkField), held(h, "wifiPasswordTF"))};
     },
     networkAsTyped},
    sendingPassword("send a one-time password over Bluetooth", D::kSideLockAddress, "sendOneTimePWPhoneNumberTF",
                    "sendOneTimePWUserRemarkNameTF", ToldBy::Phone),
    sendingPassword("send a one-time password of a networked lock", D::kLockAddress, "mobileTF", "userNameTF",
                    ToldBy::Phone),
    sendingPassword("send a period password", D::kSideLockAddress, "sendLongTimePWPhoneNumberTF",
                    "sendLongTimePWUserRemarkNameTF", ToldBy::Nobody, kPicked),
    {"add a door card", {{"renameTF", FieldKind::Name}}, [](const Held& h) {
         return std::vector<Intent>{oneCardMore(D::kLockAddress), cardNamed(D::kLockAddress, held(h, "renameTF"))};
     }},
    {"send a period password of the sender's own", {{"sendLongTimeCustomPWTF", FieldKind::KeypadPassword}},
     [](const Held& h) {
         return std::vector<Intent>{oneRowMore("the service's keypad passwords' digits",
                                               "SELECT pwd_text FROM keypad_passwords JOIN locks USING (lock_id)"
                                               " WHERE address = ?",
                                               D::kSideLockAddress, held(h, "sendLongTimeCustomPWTF"))};
     }},
    {"add a family member", {{"iphoneField", FieldKind::Mobile}, {"remarkFiled", FieldKind::Name}},
     [](const Held& h) {
         return std::vector<Intent>{oneRowMore(
             "the service's members of the lock by mobile and remark",
             "SELECT u.mobile || ' ' || IFNULL(m.remark_user_name, '') FROM lock_members m JOIN locks USING (lock_id)"
             " JOIN users u ON u.user_id = m.user_id WHERE address = ?",
             D::kLockAddress, held(h, "iphoneField") + " " + held(h, "remarkFiled"))};
     }},
    remarking("change a family member's remark", "remarkFiled", "the lock's members", kMemberRemarks, D::kLockAddress,
              "李四"),
    remarking("change a door card's remark", "remarkFiled", "the lock's cards", kCardRemarks, D::kLockAddress, "门卡2"),
    remarking("change a member's remark on a Bluetooth-only lock", "remarkNameField", "the lock's members",
              kMemberRemarks, D::kSideLockAddress, "张三"),
    remarking("change a period password's holder", "longTimePWDetailUserRemarkNameTF", "the lock's keypad passwords",
              kKeypadHolders, D::kSideLockAddress, std::string("3/") + kPeriodPasswordNumber),
    {"set a lock's address", {{"addressTextField", FieldKind::Name}}, [](const Held& h) {
         return std::vector<Intent>{rowsBecome("the lock's street as typed, in the region picked", kLockPlaced,
                                               D::kLockAddress,
                                               [typed = held(h, "addressTextField")](const Rows&, const Truth&) {
                                                   return Rows{typed + " in region 330106"};
                                               })};
     }},
    remarking("change a key holder's remark on the older screens", "nameTextFile", "the lock's members",
              kMemberRemarks, D::kSideLockAddress, "李四"),
    namingAccount("change the account's name"),
    numbering("change the account's number"),
    namingAccount("change the account's name from the system settings"),
    remarking("change a one-time password's holder", "oneTimePWDetailUserRemarkNameTF", "the lock's keypad passwords",
              kKeypadHolders, D::kSideLockAddress, std::string("1/") + kOneTimePasswordNumber),
    searching("search the locks", "searchBarTf", lockNamedFor),
    searching("search the gateways", "textField", gatewayNamedFor),
    {"sign in", {{"iphoneField", FieldKind::Mobile}, {"passwordField", FieldKind::AccountPassword}},
     [](const Held& h) { return std::vector<Intent>{signedInAs(held(h, "iphoneField"), held(h, "passwordField"), kDemoUser.lock)}; },
     accountAsTyped},
    // The new password is typed again to confirm it, and once more to sign in with it.
    {"change the sign-in password",
     {{kOldPasswordField, FieldKind::AccountPassword}, {kNewPasswordField, FieldKind::AccountPassword}},
     [](const Held& h) {
         return std::vector<Intent>{signedInAs(kDemoUser.mobile, held(h, kNewPasswordField), kDemoUser.lock)};
     },
     oldPasswordAsTyped},
};

const Typing* typingOf(const std::string& flow) {
    const auto it = std::find_if(kTypings.begin(), kTypings.end(), [&](const Typing& t) { return t.flow == flow; });
    return it == kTypings.end() ? nullptr : &*it;
}

std::optional<Typed> typedIn(const std::string& line) {
    const auto parsed = parseTerminalCommand(!line.empty() && line.front() == '?' ? line.substr(1) : line);
    if (!parsed.command || parsed.command->kind != TerminalCommand::Kind::Type) return std::nullopt;
    return Typed{parsed.command->target, parsed.command->text};
}

std::string terminalText(const std::string& text) {
    return "\"" + text + "\"";
}

std::string typeLine(const std::string& field, const std::string& text) {
    return "type " + field + " " + terminalText(text);
}

std::string typedBy(const Flow& flow, const std::string& field) {
    if (field == kNetworkField) return kPickedNetwork;
    for (const auto& line : flow.act)
        if (const auto typed = typedIn(line); typed && typed->field == field) return typed->text;
    return "";
}

std::vector<Intent> intentsOf(const Flow& flow) {
    auto intents = flow.intent;
    if (const auto* typing = typingOf(flow.name)) {
        Held values;
        for (const auto& [field, kind] : typing->fields) values[field] = typedBy(flow, field);
        for (auto& intent : typing->intent(values)) intents.push_back(std::move(intent));
    }
    return intents;
}

Flow addFamilyMember(const std::string& mobile, const std::string& remark) {
    return {.name = "add a family member",
            // The members screen's shortcut is a view tapped through a recogniser: its act taps it, so
            // that the double taps reach one.
            .to = {"tap 前门", "wait-for 主页", "tap 管理", "wait-for 李四"},
            .act = {"tap 添加家庭成员", "wait-for iphoneField", "clear iphoneField", typeLine("iphoneField", mobile),
                    "clear remarkFiled", typeLine("remarkFiled", remark), "tap 添加", "wait-for 添加成功", "alert 确定"},
            .success = "添加成功", .device = D::kLockAddress, .effect = {members(D::kLockAddress)},
            .seed = seedGrantee};
}

namespace {

// A period password sent with the sender's own digits (the swept one lets the service draw them): what
// that flow means to make so, and the digits typed.
const Flow& swept(const std::string& name) {
    return *std::find_if(kFlows.begin(), kFlows.end(), [&](const Flow& f) { return f.name == name; });
}

Flow ownPeriodPassword() {
    const auto& base = swept("send a period password");
    Flow flow = base;
    flow.name = "send a period password of the sender's own";
    flow.act.insert(flow.act.end() - 2, {"clear sendLongTimeCustomPWTF", "type sendLongTimeCustomPWTF 0123456"});
    flow.intent = intentsOf(base);
    return flow;
}

// A remark typed into the field of a detail screen a swept flow reaches (`to`) and saved, to its success.
Flow remarkSaved(const char* name, Lines to, const char* field, Lines save, const char* success, const char* address,
                 Facet effect) {
    Lines act = {std::string("clear ") + field, typeLine(field, "备注 1")};
    act.insert(act.end(), save.begin(), save.end());
    return {.name = name, .to = std::move(to), .act = std::move(act), .success = success, .device = address,
            .effect = {std::move(effect)}};
}
Flow remarkSaved(const char* name, Lines to, const char* field, Lines save, const char* success, const char* address,
                 const char* remarks) {
    return remarkSaved(name, std::move(to), field, std::move(save), success, address,
                       serviceRows("the remarks on the service", remarks, address));
}

// The swept flow's way to its first touch, less its last lines (those past the screen wanted).
Lines toOf(const std::string& flow, std::size_t less = 0) {
    const auto& to = swept(flow).to;
    return Lines(to.begin(), to.end() - std::ptrdiff_t(less));
}

// A search on a list's own screen for the name of a device listed late, made after another search whose
// finds must go; the device found is then opened, and its own screen shows `opened`.
struct Search {
    const char* name;
    Lines to;
    const char* field;
    std::string before;       // the search made first
    std::string beforeFinds;  // a device it finds, which the next search must drop
    std::string typed;
    const char* opened;
    void (*named)(DemoEnvironment&, const std::string&);  // names a device of the world `typed`
};
Flow search(Search s) {
    s.to.insert(s.to.end(), {typeLine(s.field, s.before), "wait-for " + s.beforeFinds, std::string("clear ") + s.field});
    return {.name = s.name, .to = std::move(s.to),
            .act = {typeLine(s.field, s.typed), std::string("wait-for ") + kFound, "wait-gone " + s.beforeFinds,
                    std::string("tap ") + kFound, std::string("wait-for ") + s.opened},
            .success = kFound, .device = D::kLockAddress, .effect = {},
            .seed = [named = s.named, typed = s.typed](DemoEnvironment& demo) { named(demo, typed); }};
}

// From the sign-in screen, a number and a password typed over what it shows, to the demo user's device list.
Lines signingInWith(const std::string& mobile, const std::string& password) {
    return {"clear iphoneField", typeLine("iphoneField", mobile), "clear passwordField",
            typeLine("passwordField", password), "tap 登录", std::string("wait-for ") + kDemoUser.lock};
}

// Signing in as the demo user from the sign-in screen, once signed out.
Flow signingIn() {
    return {.name = "sign in",
            .to = joined(kSignOut, {"wait-for passwordField"}),
            .act = signingInWith(kDemoUser.mobile, kDemoUser.password),
            .success = kDemoUser.lock, .device = D::kLockAddress,
            .effect = {serviceRows("the service's sessions, by user",
                                   "SELECT user_id || ': ' || COUNT(*) FROM sessions GROUP BY user_id", "")}};
}

// Which of the passwords the demo user's account takes (its hash is salted afresh at every change).
Facet signsInWith(std::vector<std::string> passwords) {
    return {"the password the account takes", [passwords = std::move(passwords)](const Truth& truth) {
                std::string takes = "none of " + std::to_string(passwords.size());
                truth.service->withDatabase([&](SQLite::Database& db) {
                    SQLite::Statement q(db, "SELECT salt, hash FROM users WHERE account = ?");
                    q.bind(1, kDemoUser.mobile);
                    if (!q.executeStep()) return;
                    for (const auto& password : passwords)
                        if (truth.service->passwordMatches(password, q.getColumn(0).getString(),
                                                           q.getColumn(1).getString()))
                            takes = password;
                });
                return takes;
            }};
}

// The sign-in password changed on the system settings' screen, opened by its row; the change ends the
// session, and the user signs in again with the new password.
Flow changingSignInPassword() {
    constexpr const char* kNew = "new+pass=2026";
    return {.name = "change the sign-in password",
            .to = joined(kToSystemSettings, {"tap \" 登录密码\"", std::string("wait-for ") + kOldPasswordField}),
            .act = joined({typeLine(kOldPasswordField, kDemoUser.password), typeLine(kNewPasswordField, kNew),
                           typeLine("affirmNewLogInPassWordTextField", kNew), "tap 确定", "wait-for 修改成功",
                           "alert 确定", "wait-for passwordField"},
                          signingInWith(kDemoUser.mobile, kNew)),
            .success = "修改成功", .device = D::kLockAddress,
            .effect = {signsInWith({kDemoUser.password, kNew})}};
}

// The account's number changed from the system settings' row: a code to the current number, then one
// to the new number (past the two minutes between codes); the change ends the session, and the user
// signs in again with the new number.
Flow changingNumber() {
    constexpr const char* kNew = "13900139000";  // no account's
    const auto code = typeLine(kSmsCodeField, D::kSmsCode);
    return {.name = "change the account's number",
            .to = joined(kToSystemSettings, {std::string("tap \" 手机号码   ") + kDemoUser.mobile + "\"",
                                             "wait-for 收到的短信验证码", "tap 获取验证码", "wait-for 后重新发送", code,
                                             "tap nextButton", std::string("wait-for ") + kNewNumberField, "wait 121"}),
            .act = joined({typeLine(kNewNumberField, kNew), typeLine(kImageCodeField, D::kImageCode),
                           "tap 获取验证码", "wait-for 后重新发送", code, "tap footerEnterButton", "wait-for 修改成功",
                           "alert 确定", "wait-for iphoneField"},
                          signingInWith(kNew, kDemoUser.password)),
            .success = "修改成功", .device = D::kLockAddress,
            .effect = {serviceRows("the account's number", "SELECT account || ' ' || mobile FROM users WHERE user_id = ?",
                                   "1")}};
}

}  // namespace

const std::vector<Flow> kTypedOnly = {
    ownPeriodPassword(), addFamilyMember("13900139004", "赵六"), signingIn(), changingSignInPassword(), changingNumber(),
    remarkSaved("change a family member's remark", toOf("remove a family member"), "remarkFiled",
                {"tap footerSaveButtonTwo", "wait-for 修改成功", "alert 确定"}, "修改成功", D::kLockAddress, kMemberRemarks),
    remarkSaved("change a door card's remark", toOf("delete a door card"), "remarkFiled",
                {"tap footerSaveButtonTwo", "wait-for 修改成功", "alert 确定"}, "修改成功", D::kLockAddress, kCardRemarks),
    remarkSaved("change a member's remark on a Bluetooth-only lock", toOf("remove a member", 2), "remarkNameField",
                {"tap 保存", "wait-for 编辑成功", "alert 确定"}, "编辑成功", D::kSideLockAddress, kMemberRemarks),
    remarkSaved("change a period password's holder", toOf("delete a period password"),
                "longTimePWDetailUserRemarkNameTF", {"tap 保存", "wait-gone 时效密码详情"}, "gone 时效密码详情",
                D::kSideLockAddress, kKeypadHolders),
    remarkSaved("change a one-time password's holder",
                {"tap 侧门", "wait-for 主页", "tap 管理", "wait-for 管理员用户", "tap 密码", "wait-for moreButton",
                 "scroll-to 访客", "tap 访客", "wait-for 一次性密码详情"},
                "oneTimePWDetailUserRemarkNameTF", {"tap 保存", "wait-gone 一次性密码详情"}, "gone 一次性密码详情",
                D::kSideLockAddress, kKeypadHolders),
    // The holder's remark on the older key's details, opened by its row.
    remarkSaved("change a key holder's remark on the older screens",
                joined(toOf("withdraw a key on the older screens"), {"tap 李四", "wait-for nameTextFile"}),
                "nameTextFile", {"tap 保存", "wait-for 修改成功", "alert 确定"}, "修改成功", D::kSideLockAddress,
                kMemberRemarks),
    // The account's name, on its editor as the user settings open it.
    {.name = "change the account's name",
     .to = {"open ChangeNameViewController", "wait-for nameTextField"},
     .act = {"clear nameTextField", typeLine("nameTextField", "新名字"), "tap 保存", "wait-for 修改姓名成功",
             "alert 确定"},
     .success = "修改姓名成功", .device = D::kLockAddress,
     .effect = {serviceRows("the account's name", kAccountName, kDemoUser.mobile)}},
    // The account's name on the newer editor, as the system settings' row (which shows it) opens it.
    {.name = "change the account's name from the system settings",
     .to = joined(kToSystemSettings, {"tap \" 用户名   演示用户\"", "wait-for nameTextField"}),
     .act = {"clear nameTextField", typeLine("nameTextField", "新名字"), "tap 确定", "wait-for 修改成功", "alert 确定"},
     .success = "修改成功", .device = D::kLockAddress,
     .effect = {serviceRows("the account's name", kAccountName, kDemoUser.mobile)}},
    // The older settings' remark editor, opened as that screen's row opens it.
    remarkSaved("rename a lock on the older remark screen",
                {"tap 前门", "wait-for 主页", "open LockerRemarkViewController", "wait-for remarkField"}, "remarkField",
                {"tap 保存", "wait-for 修改成功", "alert 确定"}, "修改成功", D::kLockAddress, lockName(D::kLockAddress)),
    search({.name = "search the locks", .to = {"tap searchButton", "wait-for searchBarTf"}, .field = "searchBarTf",
            .before = "客房", .beforeFinds = "客房01", .typed = "晾衣间", .opened = "unlockButton",
            .named = lockNamedFor}),
    search({.name = "search the gateways", .to = {"?tap 网关列表", "wait-for 客厅网关"}, .field = "textField",
            .before = "客厅", .beforeFinds = "客厅网关", .typed = "露台", .opened = "remarkNameTextField",
            .named = gatewayNamedFor})};

}  // namespace sweep
