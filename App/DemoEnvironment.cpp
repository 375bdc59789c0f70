#include "App/DemoEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Random.h"
#include "Utils/Base64.h"
#include "Utils/NSStringHex.h"
#include "Utils/ServiceURL.h"

namespace {

constexpr std::int64_t kDayMillis = 24LL * 3600 * 1000;
constexpr std::int64_t kMinuteMillis = 60LL * 1000;
constexpr double kFreshCardSeconds = 6;

// People a key can be given to: accounts without passwords (nobody signs in as them), user ids 11
// to 16, mobiles 13900139001 to 13900139006. 13900139000 has no account.
constexpr const char* kPeople[] = {"张三", "李四", "王五", "赵六", "孙七", "周八"};
constexpr int kFirstPersonId = 11;

// The door cards of "前门", on the service and in its simulated lock.
struct DemoCard {
    std::uint32_t number;
    std::uint8_t pwdNo;
    const char* name;
    const char* remark;
};
constexpr DemoCard kFrontDoorCards[] = {{0x5A3C0001, 1, "门卡1", "住户卡"},
                                        {0x5A3C0002, 2, "门卡2", "保洁卡"}};

// The function password "前门" was installed with, on the service and in its simulated lock.
constexpr const char* kFrontDoorFunctionPassword = "13572468";
// The bound locks' batteries, in per cent: the seed's "power" and the simulated lock's own, which an
// opening reads and reports.
constexpr std::uint8_t kFrontDoorBattery = 86;
constexpr std::uint8_t kMemberLockBattery = 35;
constexpr std::uint8_t kSideDoorBattery = 72;
constexpr std::uint8_t kGateLockBattery = 64;

nlohmann::json frontDoorCards(std::int64_t fromSeconds, std::int64_t untilSeconds) {
    auto out = nlohmann::json::array();
    for (const auto& card : kFrontDoorCards) {
        out.push_back({{"card_num", card.number},
                       {"pwd_no", card.pwdNo},
                       {"name", card.name},
                       {"remark_name", card.remark},
                       {"valid_from", fromSeconds},
                       {"valid_until", untilSeconds}});
    }
    return out;
}

nlohmann::json people() {
    auto out = nlohmann::json::array();
    for (int i = 0; i < static_cast<int>(std::size(kPeople)); ++i) {
        const auto mobile = "1390013900" + std::to_string(i + 1);
        out.push_back({{"user_id", std::to_string(kFirstPersonId + i)},
                       {"account", mobile},
                       {"name", kPeople[i]},
                       {"mobile", mobile}});
    }
    return out;
}

// A member of a lock: a window in seconds, the right to authorise, the remark and the granter.
nlohmann::json member(int userId, std::int64_t fromMillis, std::int64_t untilMillis, const char* allowAuth,
                      const char* remark, int by) {
    return {{"user_id", std::to_string(userId)},
            {"valid_from", std::to_string(fromMillis / 1000)},
            {"valid_until", std::to_string(untilMillis / 1000)},
            {"allow_auth", allowAuth},
            {"remark_user_name", remark},
            {"from_user_id", std::to_string(by)}};
}

// A keypad password of "侧门" issued by the demo user at `sentMillis`, valid until `endMillis`.
nlohmann::json sidePassword(int pwdNo, const char* type, const char* text, const char* mobile,
                            const char* name, std::int64_t sentMillis, std::int64_t endMillis) {
    return {{"lock_id", "3"},
            {"pwd_no", std::to_string(pwdNo)},
            {"pwd_type", type},
            {"pwd_text", text},
            {"pwd_user_mobile", mobile},
            {"pwd_user_name", name},
            {"valid_time_start", sentMillis},
            {"valid_time_end", endMillis},
            {"created_by", "1"},
            {"created_by_name", "演示用户"},
            {"created_time", sentMillis}};
}

// "侧门"'s keypad passwords: 王工's period password, one that ended ten days ago, and four one-time
// passwords of two hours, the oldest of them ended.
nlohmann::json sidePasswords(std::int64_t now) {
    constexpr std::int64_t kTwoHours = 120 * kMinuteMillis;
    return {sidePassword(1, "3", "246810", "13900000001", "王工", now - kDayMillis, now + 30 * kDayMillis),
            sidePassword(2, "4", "8642097531", "13900000002", "保洁", now - 40 * kDayMillis,
                         now - 10 * kDayMillis),
            sidePassword(3, "1", "3141592653", "13900000003", "快递", now - 10 * kMinuteMillis,
                         now - 10 * kMinuteMillis + kTwoHours),
            sidePassword(4, "1", "2718281828", "13900000004", "访客", now - 30 * kMinuteMillis,
                         now - 30 * kMinuteMillis + kTwoHours),
            sidePassword(5, "1", "1414213562", "13900000005", "维修", now - 70 * kMinuteMillis,
                         now - 70 * kMinuteMillis + kTwoHours),
            sidePassword(6, "1", "1732050807", "13900000006", "家政", now - 5 * 60 * kMinuteMillis,
                         now - 5 * 60 * kMinuteMillis + kTwoHours)};
}

// A simulated lock of the address and type, in range on the shared radio. A card enrolment reads a
// fresh card 6 s after it starts, unless `lockapp sim` put one on the reader.
std::shared_ptr<locksim::SimulatedLock> inRange(const char* address, int type,
                                                locksim::LockState state = {}) {
    state.address = static_cast<std::uint32_t>(ipToInt(address));
    state.lockType = type;
    state.freshCardAfter = kFreshCardSeconds;
    auto lock = locksim::SimulatedLock::create(state);
    platform::bt::SimulatedRadio::shared()->add(lock);
    return lock;
}

// "前门" has a Wi-Fi module: it is on "Office" and sees "Home-5G", whose link comes up 5 s after the
// lock is given it.
locksim::LockState frontDoorWifi() {
    locksim::LockState state;
    state.visibleNetworks = {{"Home-5G", "5c:02:14:a0:33:01", "WPA2", 82, "home-2026"},
                             {"Office", "5c:02:14:a0:33:02", "WPA2", 64, "office-8888"}};
    state.wifiSsid = "Office";
    state.wifiPassword = "office-8888";
    state.wifiLinkDelay = 5;
    return state;
}

// The gateways and the unbound networked lock see "Home-5G" and "Office", and a network they are
// given comes up 5 s later; the living room's gateway is on "Office", the others on none.
locksim::LockState wifiModule(bool onOffice) {
    auto state = frontDoorWifi();
    if (!onOffice) {
        state.wifiSsid.clear();
        state.wifiPassword.clear();
    }
    return state;
}

// "前门": its Wi-Fi, and firmware 1.1.1 on hardware 0x140; an update restarts it for 5 s.
locksim::LockState frontDoor() {
    auto state = frontDoorWifi();
    state.softwareVersion = 0x111;
    state.hardwareVersion = 0x140;
    state.restartTime = 5;
    state.battery = kFrontDoorBattery;
    return state;
}

// "侧门" runs ten minutes slow until its clock is calibrated.
locksim::LockState sideDoor() {
    locksim::LockState state;
    state.clockOffset = -600;
    state.battery = kSideDoorBattery;
    return state;
}

locksim::LockState withBattery(std::uint8_t battery) {
    locksim::LockState state;
    state.battery = battery;
    return state;
}

// The firmware the service offers "前门": 1.1.2 (274) for hardware 320, kind "2", a 4 KiB image, and the
// same image for kind "1", which the older firmware screen always asks for.
nlohmann::json lockFirmwares() {
    constexpr std::size_t kImageBytes = 4096;
    const auto image = base64Encode(platform::Random::bytes(kImageBytes));
    auto records = nlohmann::json::array();
    for (const char* kind : {"2", "1"}) {
        records.push_back({{"id", kind == std::string("2") ? "1" : "2"},
                           {"hardware_version", "320"},
                           {"lock_kind", kind},
                           {"software_version", "274"},
                           {"type", "1"},
                           {"description", "修复若干问题"},
                           {"force_update", "N"},
                           {"image", image}});
    }
    return records;
}

// The one-time passwords of "前门": twelve sent over the last hours, newest first, the three oldest ended.
nlohmann::json frontDoorOneTimePasswords(std::int64_t nowMillis) {
    constexpr const char* kNames[] = {"小李", "小王",   "张师傅", "快递", "保洁阿姨", "老赵",
                                      "小周", "维修工", "小陈",   "访客", "小孙",     "物业"};
    constexpr std::int64_t kValidMillis = 2 * 60 * kMinuteMillis;
    auto out = nlohmann::json::array();
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
        // Nine within their two hours, then three sent a day or more ago.
        const auto sent = i < 9 ? nowMillis - (i + 1) * 10 * kMinuteMillis : nowMillis - (i - 8) * kDayMillis;
        const auto mobile = "139000010" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        out.push_back({{"lock_id", "1"},
                       {"pwd_no", std::to_string(101 + i)},
                       {"pwd_type", "1"},
                       {"pwd_user_name", kNames[i]},
                       {"pwd_user_mobile", mobile},
                       {"created_by", "1"},
                       {"created_time", sent},
                       {"valid_time_start", sent},
                       {"valid_time_end", sent + kValidMillis}});
    }
    return out;
}

// Every seeded keypad password: the front door's, then the side door's.
nlohmann::json keypadPasswords(std::int64_t nowMillis) {
    auto out = frontDoorOneTimePasswords(nowMillis);
    for (auto& entry : sidePasswords(nowMillis)) out.push_back(std::move(entry));
    return out;
}

// A lock's own key, which it gives when it is bound.
locksim::LockState withKey(locksim::LockState state) {
    const auto key = platform::Random::bytes(state.key.size());
    std::copy(key.begin(), key.end(), state.key.begin());
    return state;
}

std::filesystem::path makeTemporaryFolder() {
    auto pattern = (std::filesystem::temp_directory_path() / "lockapp-demo-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

nlohmann::json DemoEnvironment::seed(std::int64_t nowMillis) {
    const nlohmann::json demoUser = {{"user_id", "1"},     {"account", kMobile}, {"password", kPassword},
                                     {"name", "演示用户"}, {"mobile", kMobile},  {"role_code", "1"}};
    // The owner of "后门", seeded so that the lock's owner is somebody; without a password, so nobody
    // signs in as them.
    const nlohmann::json landlord = {
        {"user_id", "2"}, {"account", "13800138002"}, {"name", "房东"}, {"mobile", "13800138002"}};
    const nlohmann::json installer = {
        {"user_id", "3"},     {"account", kInstallerMobile}, {"password", kInstallerPassword},
        {"name", "安装师傅"}, {"mobile", kInstallerMobile},  {"role_code", "2"}};
    auto users = people();
    users.insert(users.begin(), installer);
    users.insert(users.begin(), landlord);
    users.insert(users.begin(), demoUser);
    nlohmann::json document = {
        {"users", users},
        {"lock_firmwares", lockFirmwares()},
        {"locks",
         {{{"lock_id", "1"},
           {"address", kLockAddress},
           {"kind", "2"},
           {"owner", "1"},
           // 张三 and 李四 are family members; the door has two cards.
           {"members",
            {{{"user_id", "1"},
              {"valid_from", std::to_string((nowMillis - kDayMillis) / 1000)},
              {"valid_until", std::to_string((nowMillis + 365 * kDayMillis) / 1000)}},
             member(kFirstPersonId, nowMillis - kDayMillis, nowMillis + 365 * kDayMillis, "N", "张三", 1),
             member(kFirstPersonId + 1, nowMillis - kDayMillis, nowMillis + 365 * kDayMillis, "N", "李四",
                    1)}},
           {"cards", frontDoorCards((nowMillis - kDayMillis) / 1000, (nowMillis + 365 * kDayMillis) / 1000)},
           {"function_password", kFrontDoorFunctionPassword},
           {"name", "前门"},
           {"remark_name", "前门"},
           {"lock_kind", "2"},
           {"default_flag", "N"},
           {"power", std::to_string(kFrontDoorBattery)},
           {"comu_status", "00"},
           {"rssi_node_rcv", "3"},
           {"door_status", "1"},
           {"lock_bias_status", "1"},
           {"lock_status", "1"},
           {"anti_lock_status", "0"},
           {"software_version", "273"},
           {"hardware_version", "320"}},
          // A Bluetooth-only lock of another owner on which the demo user holds a member's key.
          {{"lock_id", "2"},
           {"address", kMemberLockAddress},
           {"kind", "1"},
           {"owner", "2"},
           {"members",
            {{{"user_id", "1"},
              {"valid_from", std::to_string((nowMillis - kDayMillis) / 1000)},
              {"valid_until", std::to_string((nowMillis + 30 * kDayMillis) / 1000)}}}},
           {"name", "后门"},
           {"remark_name", "后门"},
           {"lock_kind", "1"},
           {"power", std::to_string(kMemberLockBattery)},
           {"default_flag", "N"}},
          // The demo user's Bluetooth-only lock with members: 张三 may authorise others and gave 李四 a
          // key; 王五's key ended a week ago.
          {{"lock_id", "3"},
           {"address", kSideLockAddress},
           {"kind", "1"},
           {"owner", "1"},
           {"members",
            {member(1, nowMillis - kDayMillis, nowMillis + 365 * kDayMillis, "Y", "演示用户", 1),
             member(kFirstPersonId, nowMillis - kDayMillis, nowMillis + 180 * kDayMillis, "Y", "张三", 1),
             member(kFirstPersonId + 1, nowMillis - kDayMillis, nowMillis + 90 * kDayMillis, "N", "李四",
                    kFirstPersonId),
             member(kFirstPersonId + 2, nowMillis - 30 * kDayMillis, nowMillis - 7 * kDayMillis, "N", "王五",
                    1)}},
           {"name", "侧门"},
           {"remark_name", "侧门"},
           {"lock_kind", "1"},
           {"power", std::to_string(kSideDoorBattery)},
           {"comu_status", "00"},
           {"region_code", "110108"},
           {"install_address", "中关村大街1号"},
           {"default_flag", "N"}},
          // The landlord's networked lock: the demo user and the installer hold plain members' keys, so
          // its member's menu and the installer's screens show.
          {{"lock_id", "4"},
           {"address", kGateLockAddress},
           {"kind", "2"},
           {"owner", "2"},
           {"members",
            {member(1, nowMillis - kDayMillis, nowMillis + 90 * kDayMillis, "N", "演示用户", 2),
             member(3, nowMillis - kDayMillis, nowMillis + 90 * kDayMillis, "N", "安装师傅", 2)}},
           {"name", "院门"},
           {"remark_name", "院门"},
           {"lock_kind", "2"},
           {"power", std::to_string(kGateLockBattery)},
           {"comu_status", "00"},
           {"rssi_node_rcv", "2"},
           {"door_status", "1"},
           {"lock_bias_status", "1"},
           {"lock_status", "1"},
           {"anti_lock_status", "0"},
           {"default_flag", "N"}}}},
        {"gateways",
         {{{"node_id", "1"},
           {"node_no", kGatewayAddress},
           {"owner", "1"},
           {"remark_name", "客厅网关"},
           {"region_code", "110108"},
           {"address", "中关村大街1号"},
           {"comu_status", "00"},
           {"wifi_rssi", "3"}}}},
        // The newest application version the service knows: this build's, so the start-up check offers
        // nothing.
        {"app_versions",
         {{{"app_os", "2"},
           {"app_id", platform::Bundle::identifier()},
           {"version", platform::Bundle::infoValue("CFBundleShortVersionString")}}}},
        // Records and messages of "前门" inside the last day, so the lists' default ranges show them.
        {"unlock_records",
         {{{"lock_id", "1"},
           {"op_time", nowMillis - 10 * kMinuteMillis},
           {"op_way", 0},
           {"open_user_id", "1"}},
          {{"lock_id", "1"}, {"op_time", nowMillis - 95 * kMinuteMillis}, {"op_way", 1}, {"pwd_no", 2}},
          {{"lock_id", "1"}, {"op_time", nowMillis - 5 * 60 * kMinuteMillis}, {"op_way", 5}, {"pwd_no", 7}},
          {{"lock_id", "1"},
           {"op_time", nowMillis - 20 * 60 * kMinuteMillis},
           {"op_way", 0},
           {"open_user_id", "1"}}}},
        // What a hand-over form looks up: the operators and one work order, to 张三.
        {"operators", {{{"code", "OP01"}, {"name", "安居运营"}}, {{"code", "OP02"}, {"name", "乐居公寓"}}}},
        {"work_orders",
         {{{"send_no", "WO260000001"},
           {"transfer_user_mobile", "13900139001"},
           {"operator_code", "OP01"},
           {"house_code", "HC-0101"},
           {"house_id", "H-01"},
           {"room_code", "R-01"},
           {"region_code", "310115"},
           {"order_address", "张江路88号"}}}},
        {"keypad_passwords", keypadPasswords(nowMillis)},
        // Locks that left the factory and are bound by nobody yet.
        {"lock_factory",
         {{{"address", kFactoryLockAddress}, {"kind", "2"}},
          {{"address", kFactoryBleLockAddress}, {"kind", "1"}}}},
        {"gateway_factory", {{{"node_no", kFactoryGatewayAddress}}}},
        {"push_messages",
         {{{"lock_id", "1"},
           {"type", 2},
           {"msg", "前门电量低，请及时更换电池"},
           {"created_time", nowMillis - 30 * kMinuteMillis}},
          {{"lock_id", "1"},
           {"type", 3},
           {"msg", "前门未关好"},
           {"created_time", nowMillis - 6 * 60 * kMinuteMillis}}}},
    };
    document.update(settings());
    return document;
}

nlohmann::json DemoEnvironment::settings() {
    return {{"fixed_image_code", kImageCode}, {"fixed_sms_code", kSmsCode}};
}

DemoEnvironment::DemoEnvironment() = default;

DemoEnvironment::~DemoEnvironment() {
    stop();
}

bool DemoEnvironment::start() {
    folder_ = makeTemporaryFolder();
    if (folder_.empty()) {
        error_ = "cannot make a temporary folder";
        return false;
    }
    auto options = serviceOptions;
    options.database = (folder_ / "lockservice.sqlite").string();
    if (!seededDatabase.empty()) {
        std::error_code failed;
        if (!std::filesystem::copy_file(seededDatabase, options.database, failed)) {
            error_ = "cannot copy the seeded database " + seededDatabase.string() + ": " + failed.message();
            stop();
            return false;
        }
    }
    service_ = std::make_unique<lockservice::LockService>(options);
    const auto now = seedAtMillis.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
    // A seeded database holds the seed's records already: only the settings the service keeps in
    // memory are given again.
    auto seeded = seededDatabase.empty() ? seed(now) : settings();
    if (amendSeed && seededDatabase.empty()) amendSeed(seeded, now);
    try {
        service_->seed(seeded);
    } catch (const lockservice::SeedError& refused) {
        error_ = std::string("the demo's seed: ") + refused.what();
        stop();
        return false;
    }
    port_ = service_->start();
    if (port_ < 0) {
        error_ = "the lock service cannot listen on the loopback";
        stop();
        return false;
    }
    platform::Settings::shared().set(kServiceBaseURLSetting, service_->baseURL());

    lock_ = inRange(kLockAddress, kLockType, frontDoor());
    for (const auto& card : kFrontDoorCards)
        lock_->engine().state().cards[card.number] = {card.number, card.pwdNo, 0, 0xFFFFFFFF};
    server_commands::Password function;
    function.kind = server_commands::kFunctionPassword;
    function.valid_until = 0xFFFFFFFF;
    function.digits = kFrontDoorFunctionPassword;
    lock_->engine().state().passwords[{function.kind, function.slot}] = function;
    memberLock_ = inRange(kMemberLockAddress, kMemberLockType, withBattery(kMemberLockBattery));
    sideLock_ = inRange(kSideLockAddress, kSideLockType, sideDoor());
    gateLock_ = inRange(kGateLockAddress, kGateLockType, withBattery(kGateLockBattery));
    auto factory = wifiModule(false);
    factory.hardwareVersion = 2;
    factory.softwareVersion = 15;
    factoryLock_ = inRange(kFactoryLockAddress, kFactoryLockType, withKey(factory));
    factoryBleLock_ = inRange(kFactoryBleLockAddress, kFactoryBleLockType, withKey({}));
    gateway_ = inRange(kGatewayAddress, kGatewayType, wifiModule(true));
    factoryGateway_ = inRange(kFactoryGatewayAddress, kGatewayType, wifiModule(false));
    // A device that joins a network reports itself online to the service, as a real one does. The
    // handlers go with the devices in stop(), before the service.
    for (auto* device : devices()) {
        (*device)->engine().setNetworkJoinedHandler(
            [this, address = (*device)->ipString()](const locksim::WifiNetwork& network) {
                if (service_) service_->networkJoined(address, network.strength);
            });
    }
    return true;
}

std::array<std::shared_ptr<locksim::SimulatedLock>*, 8> DemoEnvironment::devices() {
    return {&lock_,        &memberLock_,     &sideLock_, &gateLock_,
            &factoryLock_, &factoryBleLock_, &gateway_,  &factoryGateway_};
}

void DemoEnvironment::stop() {
    for (auto* device : devices()) {
        if (!*device) continue;
        (*device)->engine().setNetworkJoinedHandler(nullptr);
        if (auto radio = (*device)->radio()) radio->remove(*device);
        device->reset();
    }
    if (service_) {
        service_->stop();
        service_.reset();
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

bool DemoEnvironment::setServiceUp(bool up) {
    if (!service_) return false;
    if (!up) {
        service_->stop(true);
        return true;
    }
    if (service_->isRunning()) return true;
    std::error_code failure;
    if (service_->start(port_, failure) < 0) {
        error_ = "the lock service cannot listen on port " + std::to_string(port_) +
                 " again: " + failure.message();
        return false;
    }
    return true;
}

std::string DemoEnvironment::baseURL() const {
    return service_ ? service_->baseURL() : std::string();
}
