/*
 * Sorts one status reply into the scanned list and the lasting list of addable devices.
 */
#include "Classes/ViewControllers/Test/BLTCBleGatewaySearchVCModel.h"

#include <algorithm>

HFSearchVCModel::Devices BLTCBleGatewaySearchVCModel::listReplied(const Devices& replied) {
    scanedDevices.clear();
    for (const auto& device : replied) {
        // Drops an earlier entry of the same device, so a repeated one is listed once.
        scanedDevices.erase(std::remove(scanedDevices.begin(), scanedDevices.end(), device),
                            scanedDevices.end());
        if (device->lockStatus == 0 || device->lockStatus == 4) {
            if (std::find(unInstalledDevices.begin(), unInstalledDevices.end(), device) ==
                unInstalledDevices.end())
                unInstalledDevices.push_back(device);
            // Replies A (0), B (1), C (4) give C, A, B here.
            scanedDevices.insert(scanedDevices.begin(), device);
        } else {
            scanedDevices.push_back(device);
        }
    }
    return unInstalledDevices;
}
