#include "Classes/ViewControllers/Gateway/GatewayScreens.h"

#include "Classes/ViewControllers/Gateway/HFAddGatewayHelpViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFGatewayDetailsViewController.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFGuideToTurnGatewayViewController.h"
#include "Classes/ViewControllers/Gateway/HFSearchAndAddGatewayViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFTurnGatewayOverViewController.h"

void registerGatewayScreens() {
    HFAddGatewayHelpViewCtr::registerMaker();
    HFSearchAndAddGatewayViewCtr::registerMaker();
    HFGatewayWIFIListViewCtr::registerMaker();
    HFGatewayDetailsViewController::registerMaker();
    HFGuideToTurnGatewayViewController::registerMaker();
    HFTurnGatewayOverViewController::registerMaker();
}
