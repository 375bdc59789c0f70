#pragma once
// "添加网关", the guide page of adding a gateway: the add-lock guide (HFAddLockerHelpViewCtr) with the
// gateway's texts; its start button opens the gateway search.

#include <string>

#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"

class HFAddGatewayHelpViewCtr : public HFAddLockerHelpViewCtr {
  public:
    static constexpr const char* kGatewayTitle = "添加网关";

    LOCKAPP_SCREEN(HFAddGatewayHelpViewCtr);
    const Page& page() const override;
};
