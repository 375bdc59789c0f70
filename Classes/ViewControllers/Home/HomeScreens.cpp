/*
 * Hands the screen classes of the home folder to ScreenMakers in one call, so that other code can
 * make them by class name without including their headers. That has to happen before the first
 * such request, for example before a lock list asks for "UnlockViewController". A screen added to
 * the list needs its header included here as well, because the template works on the type itself.
 * HFHomeViewController stands in this list too, while registerLockHomeScreens registers a maker
 * for the same name that reads options.
 */
#include "Classes/ViewControllers/Home/HomeScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFAddLockerViewCtr.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Classes/ViewControllers/Home/HFLockSearchViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/HFMorvaneHomeViewCtr.h"
#include "Classes/ViewControllers/Home/HFReactionOpenDoorViewController.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerViewCtr.h"
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"
#include "Classes/ViewControllers/Home/MainViewController.h"
#include "Classes/ViewControllers/Home/SummarizeViewController.h"
#include "Classes/ViewControllers/Home/UnlockViewController.h"

void registerHomeScreens() {
    ScreenMakers::registerScreens<HFAddLockerViewCtr, HFHomeViewController, HFLockSearchViewController,
                                  HFLockerListViewCtr, HFMessageRecordsViewCtr, HFMorvaneHomeViewCtr,
                                  HFReactionOpenDoorViewController, HFSetFirstUsedLockerViewCtr,
                                  HFUnlockRecordsViewCtr, MainViewController, SummarizeViewController,
                                  UnlockViewController>();
}
