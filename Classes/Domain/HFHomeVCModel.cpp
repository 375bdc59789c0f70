/*
 * Serves the lock home screen with two server requests on a lock and with the opening of the lock.
 * Both requests check their arguments first and share post. An opening runs in two stages on two
 * separate models, first getting the command and then using it; the busy indicator goes up before
 * the first stage and comes down when either stage ends the attempt.
 */
#include "Classes/Domain/HFHomeVCModel.h"

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFHomeVCModel::requestForLockInfoWithLock_id(const std::string& lockId, FinishBlock finish) {
    auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || !token) {
        if (finish) finish(platform::makeError(0, "HFHomeVCModel", "参数不全"));
        return;
    }
    post(serviceURL(kViewURL), {{"lock_id", lockId}, {"access_token", *token}}, "0", std::move(finish));
}

void HFHomeVCModel::requestForEditLockInfoWithLock_id(const std::string& lockId, const std::string& opType,
                                                      const json& params, FinishBlock finish) {
    auto token = SaveUserDataHelp::storedToken();
    if (opType.empty() || lockId.empty() || !token) {
        if (finish) finish(platform::makeError(0, "HFHomeVCModel", "参数不全"));
        return;
    }
    // The call's own three fields are written after the caller's, so they win: params with lock_id
    // "9" in a call for lock "5" still send "5". Params that are not an object count as none.
    json fields = params.is_object() ? params : json::object();
    fields["lock_id"] = lockId;
    fields["access_token"] = *token;
    fields["op_type"] = opType;
    post(serviceURL(kEditURL), fields, opType, std::move(finish));
}

void HFHomeVCModel::post(const std::string& url, const json& params, const std::string& opType,
                         FinishBlock finish) {
    // Sent for the screen: its going cancels the request. Judged only when someone hears the answer.
    const bool judge = static_cast<bool>(finish);
    // judge is worked out beforehand because finish is moved from in this call, and a test among
    // the arguments could find it already empty.
    service::send(*this, url, params, std::move(finish), {.judge = judge, .opType = opType});
}

// --- The unlock entry

void HFHomeVCModel::refuseUnlock(const std::string& message, const UnlockFinish& finish) {
    ScreenServices::shared().showDialog(message, currentViewController());
    if (finish) finish(platform::makeError(kUnlockErrorCode, kUnlockErrorDomain, message));
}

void HFHomeVCModel::startUnlockForModel(const std::shared_ptr<MainDataModel>& lock, UnlockFinish finish) {
    // A null lock skips this check and goes on to the command stage.
    if (lock && !MorvaneUnlockHelper::sharedInstance()->canUnlockForLock_no(lock->lock_no.value_or(""))) {
        refuseUnlock("门锁已打开", finish);
        return;
    }
    ScreenServices::shared().showBusy(currentViewController());
    // Kept apart from unlockModel_ because unlockForModel runs inside this model's callback, and
    // replacing it there could destroy it during its own call.
    commandModel_ = UnlockVCModel::create();
    auto weak = weakAs<HFHomeVCModel>();
    commandModel_->getCurrentKeyOpenDoorCommandForWithKey(
        lock, [weak, lock, finish = std::move(finish)](std::shared_ptr<KeyCMDModel> command) {
            auto self = weak.lock();
            if (!self) return;
            if (command) {
                self->unlockForModel(lock, command, finish);
                return;
            }
            ScreenServices::shared().hideBusy(self->currentViewController());
            self->refuseUnlock("初始化开门指令失败", finish);
        });
}

void HFHomeVCModel::unlockForModel(const std::shared_ptr<MainDataModel>& lock,
                                   const std::shared_ptr<KeyCMDModel>& command, UnlockFinish finish) {
    unlockModel_ = UnlockVCModel::create();
    unlockModel_->dataModel = lock;
    auto weak = weakAs<HFHomeVCModel>();
    // Also called by hand below when the opening is refused, so that finish is still answered and
    // the indicator comes down. If this model has gone, finish is called all the same, unlike in
    // the command stage.
    auto done = [weak, finish](bool success, platform::ErrorPtr) {
        if (auto self = weak.lock()) ScreenServices::shared().hideBusy(self->currentViewController());
        if (!finish) return;
        if (success) return finish({});
        finish(platform::makeError(kUnlockFailedCode, kUnlockErrorDomain, "开锁失败"));
    };
    // Refused only without a lock: no opening runs on a new model.
    if (!unlockModel_->openLockWith(lock, command, done)) done(false, nullptr);
}
