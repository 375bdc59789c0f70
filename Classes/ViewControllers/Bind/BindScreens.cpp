#include "Classes/ViewControllers/Bind/BindScreens.h"

#include "Classes/ViewControllers/Bind/AddLockerProgressVC.h"
#include "Classes/ViewControllers/Bind/AddLockerResultVC.h"
#include "Classes/ViewControllers/Bind/AddLockerVC.h"
#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"
#include "Classes/ViewControllers/Bind/HFSearchAndAddLockerViewCtr.h"
#include "Classes/ViewControllers/Bind/HFSettingWIFIViewCtr.h"

void registerBindScreens() {
    HFAddLockerHelpViewCtr::registerMakers();
    HFSearchAndAddLockerViewCtr::registerMaker();
    HFSettingWIFIViewCtr::registerMaker();
    AddLockerVC::registerMaker();
    AddLockerResultVC::registerMakers();
    AddLockerProgressVC::registerMaker();
}
