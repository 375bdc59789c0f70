/*
 * Fills the table of screen makers with six entries, each keyed by a class name and building its
 * screen only when the entry is used. Four makers ignore their options. The two unlock entries
 * first turn the options into a lock record and hand it over before they return the screen, so
 * whoever asked for the screen gets it with its lock already set.
 */
#include "Classes/ViewControllers/Home/OlderHomeScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFAddLockerViewCtr.h"
#include "Classes/ViewControllers/Home/HFReactionOpenDoorViewController.h"
#include "Classes/ViewControllers/Home/MainViewController.h"
#include "Classes/ViewControllers/Home/SummarizeViewController.h"
#include "Classes/ViewControllers/Home/UnlockViewController.h"

using nlohmann::json;
using platform::ui::ViewController;

namespace {

template <class T>
void registerPlain(const char* className) {
    ScreenMakers::registerMaker(className, [](const json&) { return ViewController::create<T>(); });
}

// The lock of the options, or none.
std::shared_ptr<MainDataModel> lockOf(const json& options) {
    // The order of the tests matters: operator[] on a const json must not be given a missing key.
    // Null options, or a "lockDataModel" that is text, end here with no lock.
    if (!options.is_object() || !options.contains("lockDataModel") || !options["lockDataModel"].is_object())
        return nullptr;
    auto lock = std::make_shared<MainDataModel>();
    lock->setValuesForKeys(options["lockDataModel"]);
    return lock;
}

}  // namespace

void registerOlderHomeScreens() {
    registerPlain<MainViewController>("MainViewController");
    registerPlain<SummarizeViewController>("SummarizeViewController");
    registerPlain<HFAddLockerViewCtr>("HFAddLockerViewCtr");
    registerPlain<HFReactionOpenDoorViewController>("HFReactionOpenDoorViewController");
    ScreenMakers::registerMaker("UnlockViewController", [](const json& options) {
        auto screen = ViewController::create<UnlockViewController>();
        // Options without a usable lock still give a screen, which then receives a null pointer.
        screen->setLockDataModel(lockOf(options));
        return screen;
    });
    ScreenMakers::registerMaker("HFMorvaneHomeViewCtr", [](const json& options) {
        auto screen = ViewController::create<HFMorvaneHomeViewCtr>();
        screen->setLockDataModel(lockOf(options));
        screen->viewType = ScreenMakers::intOption(options, "viewType", 0);
        return screen;
    });
}
