#include "Classes/Ble/MorvaneHelpers.h"

#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace {

constexpr const char* kAutoUnlockSwitch = "AutoUnlockTestSwitch";
constexpr const char* kAutoUnlockTime = "AutoUnlockTestTime";
constexpr const char* kAutoUnlockInterval = "AutoUnlockTestIntervalTime";
constexpr const char* kScanBeforeConnect = "ScanBeforeConnectDevice";
constexpr const char* kUploadPowTime = "UploadPowTime";
// The phone's, whoever signs in.
static_assert(store::namedScope(store::Preference, kAutoUnlockSwitch) == store::Phone &&
              store::namedScope(store::Preference, kAutoUnlockTime) == store::Phone &&
              store::namedScope(store::Preference, kAutoUnlockInterval) == store::Phone &&
              store::namedScope(store::Preference, kScanBeforeConnect) == store::Phone &&
              store::namedScope(store::Preference, kUploadPowTime) == store::Phone);

platform::Preferences& defaults() {
    return platform::Preferences::standard();
}

bool boolOr(const char* key, bool absent) {
    auto value = defaults().objectForKey(key);
    if (!value) return absent;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    return absent;
}

nlohmann::json uploadTimes() {
    auto value = defaults().objectForKey(kUploadPowTime);
    return value && value->is_object() ? *value : nlohmann::json::object();
}

// An opening is timed on the loop's clock, which no setting of the phone's clock moves; the battery
// uploads are dated on the phone's clock, as they are kept across launches.
double loopSeconds() {
    return platform::RunLoop::main().nowSeconds();
}

// Every use opens the table afresh.
DeleteKeyCmdDB table() {
    DeleteKeyCmdDB db;
    db.createDataBase();
    return db;
}

}  // namespace

std::shared_ptr<MorvaneUnlockHelper> MorvaneUnlockHelper::sharedInstance() {
    return platform::Registry::shared<MorvaneUnlockHelper>();
}

void MorvaneUnlockHelper::finishUnlockForLock_no(const std::string& lockNo) {
    if (!lockNo.empty()) unlockDateMap[lockNo] = loopSeconds();
}

bool MorvaneUnlockHelper::canUnlockForLock_no(const std::string& lockNo) const {
    auto it = unlockDateMap.find(lockNo);
    return it == unlockDateMap.end() || loopSeconds() - it->second > kRepeatInterval;
}

void MorvaneUnlockHelper::openAutoUnlock(bool on) {
    defaults().setObject(kAutoUnlockSwitch, on);
}
bool MorvaneUnlockHelper::isAutoUnlock() {
    return boolOr(kAutoUnlockSwitch, true);
}
void MorvaneUnlockHelper::setAutoUnlockTime(unsigned count) {
    defaults().setObject(kAutoUnlockTime, count);
}
unsigned MorvaneUnlockHelper::getAutoUnlockTime() {
    return static_cast<unsigned>(defaults().integerForKey(kAutoUnlockTime));
}
void MorvaneUnlockHelper::setAutoUnlockTimeInterval(double seconds) {
    defaults().setObject(kAutoUnlockInterval, seconds);
}
double MorvaneUnlockHelper::getAutoUnlockTimeInterval() {
    return defaults().doubleForKey(kAutoUnlockInterval);
}
void MorvaneUnlockHelper::setScanBeforeConnect(bool on) {
    defaults().setObject(kScanBeforeConnect, on);
}
bool MorvaneUnlockHelper::isScanBeforeConnect() {
    return boolOr(kScanBeforeConnect, true);
}

std::shared_ptr<MorvaneUploadPowerHelper> MorvaneUploadPowerHelper::sharedInstance() {
    return platform::Registry::shared<MorvaneUploadPowerHelper>();
}

void MorvaneUploadPowerHelper::currentUploadPowerDate(double date, const std::string& ipString) {
    auto times = uploadTimes();
    times[ipString] = date;
    defaults().setObject(kUploadPowTime, times);
}

std::optional<double> MorvaneUploadPowerHelper::lastUploadPowerDateForIpString(
    const std::string& ipString) const {
    auto times = uploadTimes();
    auto it = times.find(ipString);
    if (it == times.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

bool MorvaneUploadPowerHelper::canUploadDateForIpString(const std::string& ipString) const {
    auto last = lastUploadPowerDateForIpString(ipString);
    return !last || platform::phone_clock::nowSeconds() - *last >= kUploadInterval;
}

void MorvaneUploadPowerHelper::resetUploadPowerDateForIpString(const std::string& ipString) {
    auto times = uploadTimes();
    times.erase(ipString);
    defaults().setObject(kUploadPowTime, times);
}

std::string MorvaneBindHelper::getRandomFuncationPasswordForLenght(int /*length*/) {
    std::string pool = "0123456789";
    std::string password;
    for (int i = 0; i < 8; ++i) {
        const auto index = platform::Random::uniform(static_cast<std::uint32_t>(pool.size()));
        password += pool[index];
        pool.erase(index, 1);
    }
    return password;
}

bool MorvaneDeleteUnlockKeyHelper::saveDeleteUnlockKeyModel(const std::shared_ptr<DeleteKeyCMDModel>& model) {
    if (!model) return false;
    return table().updateKeyCMDWithKeyCMDModel(*model);
}

std::vector<std::shared_ptr<DeleteKeyCMDModel>>
MorvaneDeleteUnlockKeyHelper::getAllDeleteKeyCommandsForLockId(const std::optional<std::string>& lockId) {
    if (!lockId) return {};
    return table().getAllDeleteKeyCommandsForLockId(*lockId);
}

bool MorvaneDeleteUnlockKeyHelper::deleteKeyCMDForKeyModel(const std::shared_ptr<DeleteKeyCMDModel>& model) {
    if (!model) return false;
    return table().deleteKeyCMDForLockId(model->lock_id, model->Id);
}

bool MorvaneDeleteUnlockKeyHelper::deleteKeyCMDForKeyModelFor(const std::optional<std::string>& lockId) {
    if (!lockId) return false;
    return table().deleteKeyCMDForLockId(lockId);
}

std::shared_ptr<BleUtil> BleUtil::shareUtil() {
    return platform::Registry::shared<BleUtil>();
}
