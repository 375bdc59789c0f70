#include "Classes/ViewControllers/Passwords/HFAddDoorCardViewController.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"

#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/HFCardRenameView.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;
using password_screens::kMargin;

namespace {}  // namespace

void HFAddDoorCardViewController::registerMaker() {
    ScreenMakers::registerMaker("HFAddDoorCardViewController", [](const nlohmann::json& options) {
        auto screen = ViewController::create<HFAddDoorCardViewController>();
        screen->currentCardNumber = ScreenMakers::intOption(options, "currentCardNumber", 0);
        return screen;
    });
}

void HFAddDoorCardViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    vcModel = HFAddDoorCardVCModel::create();
    vcModel->backForFinish = false;
    vcModel->setCurrentViewController(shared_from_this());

    navBarView = createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    navBarView->name = "navBarView";
    addCardButton = view()->add<MaterialButton>({kMargin, kBarHeight + 30, Screen::width() - 2 * kMargin, 44},
                                                "addCardButton");
    addCardButton->setTitle(kAddTitle);
    addCardButton->setTitleColor(Color::black());
    setButtonBorderAttribute(addCardButton);
    addCardButton->addTarget(selfAs<HFAddDoorCardViewController>(),
                             &HFAddDoorCardViewController::addCardButtonClicked, TouchUpInside);
}

void HFAddDoorCardViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFAddDoorCardViewController::addCardButtonClicked(Control&) {
    auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(
        SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    auto weak = weakAs<HFAddDoorCardViewController>();
    vcModel->requesetForAddCardCmdFor(
        lock, [weak, lock](std::shared_ptr<KeyCMDModel> command, platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            if (command) return self->showRenameView(lock, command);
            ScreenServices::shared().showStandardAlert(
                error && !error->description.empty() ? error->description : kRequestFailed, self);
        });
}

void HFAddDoorCardViewController::showRenameView(const std::shared_ptr<HFUserLockerModel>& lock,
                                                 const std::shared_ptr<KeyCMDModel>& command) {
    auto renameView = HFCardRenameView::create();
    renameView->setCardDefaultName("门卡" + std::to_string(currentCardNumber + 1));
    renameView->setBackgroundColor(Color::white());
    auto weak = weakAs<HFAddDoorCardViewController>();
    renameView->setActionButtonClickedBlock([weak, lock, command](long index, const std::any& name) {
        XTAlertControllerManager::shareManager()->dismissFinish(nullptr);
        auto self = weak.lock();
        if (!self || index != HFCardRenameView::kEnsureIndex) return;
        const auto* text = std::any_cast<std::string>(&name);
        self->vcModel->addCardForLockData(
            lock, command, text ? *text : std::string(), [weak](bool added, platform::ErrorPtr) {
                auto self = weak.lock();
                if (!self || !added) return;
                platform::NotificationCenter::defaultCenter().post(kAddCardSuccessNotification);
                if (auto nav = self->navigationController()) nav->pop(true);
            });
    });
    XTAlertControllerManager::shareManager()->showAlertView(renameView);
}
