#include "Classes/ViewControllers/Test/TestScreens.h"

#include "Classes/ViewControllers/Test/BLTCMainListTestViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCTestCountVC.h"
#include "Classes/ViewControllers/Test/BLTCUnlockCountTestVC.h"
#include "Classes/ViewControllers/Test/DBListViewController.h"

void registerTestScreens() {
    BLTCMainListTestViewCtr::registerMaker();
    BLTCTestCountVC::registerMaker();
    BLTCUnlockCountTestVC::registerMaker();
    DBListViewController::registerMaker();
}
