/*
 * Fits the shared Wi-Fi set-up engine to a single lock. Both operations remember the lock, reduce
 * it to its lock_no and leave the search, the link and the frames to the base class.
 */
#include "Classes/Ble/HFSettingWIFIVCModel.h"

namespace {
// Gives an empty address for a null lock, which the list query passes on without a test of its
// own.
std::string wifiLockAddress(const std::shared_ptr<HFUserLockerModel>& lock) {
    return lock ? lock->lock_no.value_or("") : std::string();
}
}  // namespace

WIFISetupProfile HFSettingWIFIVCModel::lockProfile() {
    WIFISetupProfile profile;
    profile.listReplyTimeout = 15;
    profile.linkPollLimit = 12;
    profile.listAction = "查询门锁wifi列表";
    profile.findErrorDomain = "未发现门锁";
    profile.listNotFound = "失败-门锁搜索失败";
    profile.setNotFound = "查询WIFI列表失败-门锁搜索失败";
    profile.resultNotAcknowledged = "通知门锁设置WIFI密码结果失败";
    return profile;
}

void HFSettingWIFIVCModel::getConnectWIFIAndWIFIListFor(const std::shared_ptr<HFUserLockerModel>& lock,
                                                        ListFinish finish) {
    lockerModel = lock;
    listNetworksAt(wifiLockAddress(lock), std::move(finish));
}

void HFSettingWIFIVCModel::setWIFIFor(const WIFIItem& network, const std::shared_ptr<HFUserLockerModel>& lock,
                                      const std::string& password, FinishHandle finish) {
    // Tested before lockerModel is replaced, so a refused call does not disturb the lock stored by
    // an earlier operation.
    if (!lock) {
        if (finish) finish(false, nullptr);
        return;
    }
    lockerModel = lock;
    setNetworkAt(network, wifiLockAddress(lock), password, std::move(finish));
}
