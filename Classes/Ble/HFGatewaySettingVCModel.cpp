#include "Classes/Ble/HFGatewaySettingVCModel.h"

#include "Classes/Ble/Codec/BleSecureFrame.h"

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

std::string HFGatewaySettingVCModel::useGateway(const std::shared_ptr<HFUserGatewayListModel>& gateway) {
    lockerModel = gateway;
    return gateway ? gateway->node_no.value_or("") : std::string();
}

void HFGatewaySettingVCModel::getConnectWIFIAndWIFIListFor(
    const std::shared_ptr<HFUserGatewayListModel>& gateway, ListFinish finish) {
    listNetworksAt(useGateway(gateway), std::move(finish));
}

void HFGatewaySettingVCModel::getWIFIListFor(const std::shared_ptr<HFUserGatewayListModel>& gateway,
                                             ListFinish finish) {
    if (!gateway) {
        if (finish) finish(std::nullopt, nullptr);
        return;
    }
    listInRangeAt(useGateway(gateway), std::move(finish));
}

void HFGatewaySettingVCModel::setWIFIFor(const WIFIItem& network,
                                         const std::shared_ptr<HFUserGatewayListModel>& gateway,
                                         const std::string& password, FinishHandle finish) {
    if (!gateway) {
        if (finish) finish(false, nullptr);
        return;
    }
    setNetworkAt(network, useGateway(gateway), password, std::move(finish));
}
