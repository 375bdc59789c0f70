// The lock home screen's unlock button and its calls into the unlock model.
#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Classes/ViewControllers/Home/HFFirstUnlockLeadInfoView.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"

namespace {

constexpr const char* kFirstUnlockKey = "firstUnlockKey";
// Shown once per phone.
static_assert(store::namedScope(store::Preference, kFirstUnlockKey) == store::Phone);

}  // namespace

const std::shared_ptr<UnlockVCModel>& HFHomeViewController::unlockVCModel() {
    if (!unlockVCModel_) {
        unlockVCModel_ = UnlockVCModel::create(shared_from_this());
        unlockVCModel_->backForFinish = false;
    }
    return unlockVCModel_;
}

void HFHomeViewController::bleAvailable() {
    unlockVCModel()->bleAvailable();
}

void HFHomeViewController::getCurrentKeyDeleteListCommandFinish(std::function<void(bool sessionLost)> finish) {
    auto lock = SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData();
    const std::string lockId = lock ? lock->Id.value_or("") : std::string();
    unlockVCModel()->requestAndSaveDeletePWDCmdListForLockId(lockId, [finish](platform::Status fetched) {
        if (!finish) return;
        // The opening goes on whatever the list gave, unless the service has ended the session: then
        // the account may open nothing more (its command kept from an earlier opening neither).
        finish(!fetched && service::sessionLost(fetched.error()));
    });
}

void HFHomeViewController::unlockButtonClicked(platform::ui::Control&) {
    auto lock = getCurrentLockerData();
    if (lock && lock->lock_kind == "1") StatisticsHelper::clickLogEventWithEventID("060303");
    if (lock && lock->lock_kind == "2") StatisticsHelper::clickLogEventWithEventID("060504");

    // Shown once per installation, whatever the checks below decide; the opening goes on under it.
    if (HFFirstUsedActionValideHelper::valideIsFirstUsedActionForActionKey(kFirstUnlockKey)) {
        HFShowUserHelpInfoHelper::showFirstUnlockUserHelpInfo();
        HFFirstUsedActionValideHelper::saveStateForActionKey(kFirstUnlockKey);
    }
    if (!SaveUserDataHelp::validateUserActionTimeWithAlert(true, "开门")) return;

    // An opening under way (being prepared, or the model's opening and its chain) counts as one
    // just made: a second one would race it on the same link.
    const auto lockNo = lock ? lock->lock_no.value_or("") : std::string();
    if (preparingUnlock_ || unlockVCModel()->isUnlocking() ||
        !MorvaneUnlockHelper::sharedInstance()->canUnlockForLock_no(lockNo)) {
        showDialog("门锁已打开", kDialogForever);
        return;
    }
    if (!lock) {
        showDialog("锁数据异常", kDialogForever);
        return;
    }

    showHUB();
    preparingUnlock_ = true;
    auto model = unlockVCModel();
    model->dataModel = lock;
    // Held until the command comes: an opening once asked for goes on if the screen is left.
    auto self = selfAs<HFHomeViewController>();
    getCurrentKeyDeleteListCommandFinish([self, lock, model](bool sessionLost) {
        if (sessionLost) {
            self->preparingUnlock_ = false;
            self->hideHUB();
            return;
        }
        model->getCurrentKeyOpenDoorCommandForWithKey(
            lock, [self, lock, model](std::shared_ptr<KeyCMDModel> command) {
                self->preparingUnlock_ = false;
                self->hideHUB();
                if (!command) {
                    self->showDialog("获取开门指令失败", kDialogForever, nullptr);
                    return;
                }
                self->currentKeyCommandModel = command;
                model->openLockWith(lock, command, nullptr);
            });
    });
}
