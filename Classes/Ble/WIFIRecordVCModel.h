#pragma once
// The Wi-Fi set-up engine over a record that names its device: the record's address field (a
// gateway's `node_no`, a lock record's `lock_no`) is the device's address, and each operation keeps
// the record as `lockerModel`. The gateway's model and the tester's twin are this with their sets:
//
//   class HFGatewaySettingVCModel : public WIFIRecordVCModel<HFUserGatewayListModel> {
//       HFGatewaySettingVCModel()
//           : WIFIRecordVCModel(gatewayProfile(), &HFUserGatewayListModel::node_no) {}
//   };

#include <memory>
#include <optional>
#include <string>

#include "Classes/Ble/WIFISetupVCModel.h"

template <class Record>
class WIFIRecordVCModel : public WIFISetupVCModel {
  public:
    // The device of the running (or last) operation.
    std::shared_ptr<Record> lockerModel;

    // The device's networks, the connected one first, or the listing's failure.
    void getConnectWIFIAndWIFIListFor(const std::shared_ptr<Record>& record, ListFinish finish) {
        listNetworksAt(use(record), std::move(finish));
    }
    // The networks in range only; without a record a quiet failure at once and nothing else.
    void getWIFIListFor(const std::shared_ptr<Record>& record, ListFinish finish) {
        if (!record) {
            if (finish) finish(platform::quietError("no device"));
            return;
        }
        listInRangeAt(use(record), std::move(finish));
    }
    // Gives the device a network and waits for its link; without a record (NO, none) at once and
    // nothing else.
    void setWIFIFor(const WIFIItem& network, const std::shared_ptr<Record>& record,
                    const std::string& password, FinishHandle finish) {
        if (!record) {
            if (finish) finish(false, nullptr);
            return;
        }
        setNetworkAt(network, use(record), password, std::move(finish));
    }

  protected:
    using AddressField = std::optional<std::string> Record::*;
    WIFIRecordVCModel(WIFISetupProfile profile, AddressField address)
        : WIFISetupVCModel(std::move(profile)), address_(address) {}

  private:
    std::string use(const std::shared_ptr<Record>& record) {
        lockerModel = record;
        return record ? ((*record).*address_).value_or("") : std::string();
    }
    AddressField address_;
};
