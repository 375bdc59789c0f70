#include "Classes/ViewControllers/Home/DeviceListScreens.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Home/HFLockSearchViewController.h"
#include "Classes/ViewControllers/Home/HFLockerListViewCtr.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerViewCtr.h"

using nlohmann::json;
using platform::ui::ViewController;

void HFDeviceListPlaceholderViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(pageTitle_);
    createNavBarWith("HF_back_button_icon", pageTitle_, 17, true);
}

void HFDeviceListPlaceholderViewCtr::buttonClicked(platform::ui::Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

namespace {
template <class T>
void registerStandIn(const char* name) {
    if (ScreenMakers::has(name)) return;
    ScreenMakers::registerMaker(name, [](const json&) { return ViewController::create<T>(); });
}
}  // namespace

void registerDeviceListScreens() {
    HFLockerListViewCtr::registerMaker();
    ScreenMakers::registerMaker("HFLockSearchViewController", [](const json&) {
        return ViewController::create<HFLockSearchViewController>();
    });
    ScreenMakers::registerMaker("HFSetFirstUsedLockerViewCtr", [](const json&) {
        return ViewController::create<HFSetFirstUsedLockerViewCtr>();
    });
    registerStandIn<HFAddLockerHelpViewCtr>("HFAddLockerHelpViewCtr");
    registerStandIn<HFAddGatewayHelpViewCtr>("HFAddGatewayHelpViewCtr");
    if (!ScreenMakers::has("HFGatewayDetailsViewController")) {
        ScreenMakers::registerMaker("HFGatewayDetailsViewController", [](const json& options) {
            auto details = ViewController::create<HFGatewayDetailsViewController>();
            if (options.is_object()) {
                details->setGatewayId(options.value("gatewayId", std::string()));
                auto model = std::make_shared<HFUserGatewayListModel>();
                model->setValuesForKeys(options.value("model", json::object()));
                details->setModel(model);
            }
            return details;
        });
    }
}
