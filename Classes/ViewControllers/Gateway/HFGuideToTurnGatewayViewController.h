#pragma once
// The guide page before a gateway hand-over; the details screen opens it with {"dataModel": the
// details record's text values}, which it hands on to the form.

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/ViewControllers/LockSettings/HFGuideToBleLockViewController.h"

class HFGuideToTurnGatewayViewController : public HFGuideToBleLockViewController {
  public:
    static std::shared_ptr<HFGuideToTurnGatewayViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFGuideToTurnGatewayViewController);

    std::shared_ptr<HFUserGatewayDetailsModel> dataModel;

  protected:
    std::string pageTitle() const override { return "移交网关"; }
    std::string guideText() const override;
    platform::ui::ViewControllerPtr makeForm() const override;
};
