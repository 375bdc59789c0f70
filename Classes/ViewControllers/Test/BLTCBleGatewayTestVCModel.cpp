#include "Classes/ViewControllers/Test/BLTCBleGatewayTestVCModel.h"

#include "Classes/Ble/HFGatewaySettingVCModel.h"
#include "Classes/Ble/HFSettingWIFIVCModel.h"

WIFISetupProfile BLTCBleGatewayTestVCModel::testProfile() {
    auto profile = HFGatewaySettingVCModel::gatewayProfile();
    const auto lock = HFSettingWIFIVCModel::lockProfile();
    profile.listReplyTimeout = lock.listReplyTimeout;
    profile.linkPollLimit = lock.linkPollLimit;
    return profile;
}

std::string BLTCBleGatewayTestVCModel::useGateway(const std::shared_ptr<HFUserLockerModel>& gateway) {
    lockerModel = gateway;
    return gateway ? gateway->lock_no.value_or("") : std::string();
}

void BLTCBleGatewayTestVCModel::getConnectWIFIAndWIFIListFor(
    const std::shared_ptr<HFUserLockerModel>& gateway, ListFinish finish) {
    listNetworksAt(useGateway(gateway), std::move(finish));
}

void BLTCBleGatewayTestVCModel::getWIFIListFor(const std::shared_ptr<HFUserLockerModel>& gateway,
                                               ListFinish finish) {
    if (!gateway) {
        if (finish) finish(std::nullopt, nullptr);
        return;
    }
    listInRangeAt(useGateway(gateway), std::move(finish));
}

void BLTCBleGatewayTestVCModel::setWIFIFor(const WIFIItem& network,
                                           const std::shared_ptr<HFUserLockerModel>& gateway,
                                           const std::string& password, FinishHandle finish) {
    if (!gateway) {
        if (finish) finish(false, nullptr);
        return;
    }
    setNetworkAt(network, useGateway(gateway), password, std::move(finish));
}
