#include "Classes/ViewControllers/Gateway/GatewayScreens.h"

#include "Classes/ViewControllers/Gateway/HFAddGatewayHelpViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFGatewayDetailsViewController.h"
#include "Classes/ViewControllers/Gateway/HFGatewayWIFIListViewCtr.h"
#include "Classes/ViewControllers/Gateway/HFSearchAndAddGatewayViewCtr.h"

void registerGatewayScreens() {
    HFAddGatewayHelpViewCtr::registerMaker();
    HFSearchAndAddGatewayViewCtr::registerMaker();
    HFGatewayWIFIListViewCtr::registerMaker();
    HFGatewayDetailsViewController::registerMaker();
}
