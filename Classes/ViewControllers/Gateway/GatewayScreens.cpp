/*
 * Hands the gateway view controller classes to ScreenMakers in one template call, so the set is
 * fixed at compile time.
 */
#include "Classes/ViewControllers/Gateway/GatewayScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Gateway/HFAddGatewayHelpViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFGatewayDetailsViewController.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFGuideToTurnGatewayViewController.h"
#include "Classes/ViewControllers/Gateway/HFSearchAndAddGatewayViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFTurnGatewayOverViewController.h"

void registerGatewayScreens() {
    // A new gateway screen needs its header included above and its class in this list; otherwise
    // this call does not register it.
    ScreenMakers::registerScreens<HFAddGatewayHelpViewCtr, HFGatewayDetailsViewController,
                                  HFGatewayWIFIListViewCtr, HFGuideToTurnGatewayViewController,
                                  HFSearchAndAddGatewayViewCtr, HFTurnGatewayOverViewController>();
}
