#pragma once
// The Wi-Fi of a lock that carries its own Wi-Fi module, on the shared set-up engine with the lock's
// set: the list queries wait 15 s for their reply and the link is polled for 12.0 s. The binding
// flow's Wi-Fi screen and the lock settings' Wi-Fi list own one each.

#include <memory>
#include <string>

#include "Classes/Ble/WIFISetupVCModel.h"
#include "Classes/Core/Models/LockRecords.h"

class HFSettingWIFIVCModel : public WIFISetupVCModel {
  public:
    static std::shared_ptr<HFSettingWIFIVCModel> create() {
        return std::shared_ptr<HFSettingWIFIVCModel>(new HFSettingWIFIVCModel);
    }
    static WIFISetupProfile lockProfile();

    // The lock of the running operation: each operation replaces it; found and framed by its lock_no.
    std::shared_ptr<HFUserLockerModel> lockerModel;

    // The lock's networks, the connected one first: (list, none), or (none, the base's error).
    void getConnectWIFIAndWIFIListFor(const std::shared_ptr<HFUserLockerModel>& lock, ListFinish finish);
    // Gives the lock a network and waits for its link; without a lock (NO, none) at once and nothing else.
    void setWIFIFor(const WIFIItem& network, const std::shared_ptr<HFUserLockerModel>& lock,
                    const std::string& password, FinishHandle finish);

  private:
    HFSettingWIFIVCModel() : WIFISetupVCModel(lockProfile()) {}
};
