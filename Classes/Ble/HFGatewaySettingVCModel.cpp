/*
 * Supplies the timings, frame type and user texts that fit the shared Wi-Fi set-up engine to
 * gateways; the constructor hands this profile to the base class.
 */
#include "Classes/Ble/HFGatewaySettingVCModel.h"

#include "Protocol/BleSecureFrame.h"

WIFISetupProfile HFGatewaySettingVCModel::gatewayProfile() {
    WIFISetupProfile profile;
    profile.listReplyTimeout = 30;
    profile.linkPollLimit = 60.0;
    profile.deviceLockType = kBleProtocolPlainFrame;
    profile.listAction = "查询网关wifi列表";
    profile.findErrorDomain = "未发现网关";
    profile.listNotFound = "失败-网关搜索失败";
    profile.setNotFound = "查询WIFI列表失败-网关搜索失败";
    profile.resultNotAcknowledged = "通知网关设置WIFI密码结果失败";
    return profile;
}
