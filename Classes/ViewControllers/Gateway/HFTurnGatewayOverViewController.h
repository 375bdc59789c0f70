#pragma once
// The gateway hand-over form: the gateway of `dataModel` (its "node_id") goes to the user of the phone
// number typed twice, with the work order, operator, house number and house source code, region and
// address; "移交成功" returns to the device list.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"

class HFTurnGatewayOverViewController : public HFTurnOverFormViewController {
  public:
    static constexpr const char* kTransferPath = "%@node/transfer.do";
    static std::shared_ptr<HFTurnGatewayOverViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFTurnGatewayOverViewController);
    // The details record of a maker's {"dataModel"} (none when absent).
    static std::shared_ptr<HFUserGatewayDetailsModel> detailsFrom(const nlohmann::json& options);

    std::shared_ptr<HFUserGatewayDetailsModel> dataModel;

  protected:
    std::string screenTitle() const override { return "移交网关"; }
    std::vector<TurnOverField> formFields() const override;
    std::string question() const override { return "确认移交网关给用户"; }
    std::string transferPath() const override { return kTransferPath; }
    std::pair<std::string, std::string> transferTarget() const override;
    bool readyToHandOver() const override;
};
