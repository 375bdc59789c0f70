/*
 * Takes the gateway's whole profile and replaces two waits with the lock's, so other gateway
 * settings carry over when they change.
 */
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
