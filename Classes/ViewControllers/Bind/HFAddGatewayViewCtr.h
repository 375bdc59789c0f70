#pragma once
// The add-lock help page under the older add-gateway name: the same page, opening the same lock search.

#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"

class HFAddGatewayViewCtr : public HFAddLockerHelpViewCtr {
  public:
    LOCKAPP_SCREEN(HFAddGatewayViewCtr);
};
