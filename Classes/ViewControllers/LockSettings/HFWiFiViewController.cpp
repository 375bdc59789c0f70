/*
 * Supplies the shared Wi-Fi list with a lock as its device. The base class drives the flow: it
 * asks hasDevice for a lock, then calls fetchNetworks and setNetwork, which pass the work to the
 * model made in viewDidLoad. The saved current lock record links the read to a later set.
 */
#include "Classes/ViewControllers/LockSettings/HFWiFiViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

std::shared_ptr<HFWiFiViewController> HFWiFiViewController::fromOptions(const nlohmann::json& options) {
    auto screen = platform::ui::ViewController::create<HFWiFiViewController>();
    screen->lockerModel = ScreenMakers::modelOption<HFUserLockerModel>(options, "lockerModel");
    return screen;
}

HFWiFiViewController::~HFWiFiViewController() {
    // The model is null when the screen goes away without having loaded.
    if (vcModel_) vcModel_->disConnectionLockForFinish(nullptr);
}

void HFWiFiViewController::viewDidLoad() {
    // The model must exist before the base class loads, since wifiModel and fetchNetworks
    // dereference it unchecked.
    vcModel_ = HFSettingWIFIVCModel::create();
    vcModel_->setCurrentViewController(shared_from_this());
    vcModel_->backForFinish = false;
    HFWIFIListBaseViewCtr::viewDidLoad();
    addDebugInfoGesture();
}

void HFWiFiViewController::showDetailWIFIInfo() {
    showDetailWIFIInfoFlag = !showDetailWIFIInfoFlag;
    wifiTableView->reloadData();
}

std::shared_ptr<HFUserLockerModel> HFWiFiViewController::currentLock() {
    auto helper = SaveUserDataHelp::sharedLockDataHelper();
    if (auto current = std::dynamic_pointer_cast<HFUserLockerModel>(helper->getCurrentLockerData()))
        return current;
    // Saving the screen's own record lets setNetwork find the same lock in the store later.
    if (lockerModel) helper->saveCurrentLockerData(lockerModel);
    return lockerModel;
}

bool HFWiFiViewController::hasDevice() {
    // Kept for fetchNetworks, which relies on this having run first.
    readLock_ = currentLock();
    return readLock_ != nullptr;
}

void HFWiFiViewController::fetchNetworks(WIFISetupVCModel::ListFinish finish) {
    vcModel_->getConnectWIFIAndWIFIListFor(readLock_, std::move(finish));
}

void HFWiFiViewController::setNetwork(const WIFIItem& network, const std::string& password,
                                      WIFISetupVCModel::FinishHandle finish) {
    // Looked up afresh instead of using `readLock_`, so the set goes to the lock that is current
    // when the password is given.
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    vcModel_->setWIFIFor(network, lock, password, std::move(finish));
}
