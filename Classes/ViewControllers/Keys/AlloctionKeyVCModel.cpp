/*
 * Supplies the locks a user may authorise and records the chosen one as current. Server rows and
 * stored locks pass through the same filter, so both sources follow one rule. Choosing a lock
 * writes it to the user settings first and opens the send-key screen afterwards.
 */
#include "Classes/ViewControllers/Keys/AlloctionKeyVCModel.h"

#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Domain/LockAddress.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
// Takes the list by value and filters that copy, keeping the order. Anything but exactly "Y" is
// dropped, an unset right included: "Y", "N" and unset leave one lock.
std::vector<std::shared_ptr<MainDataModel>> authorisable(std::vector<std::shared_ptr<MainDataModel>> locks) {
    std::erase_if(locks, [](const std::shared_ptr<MainDataModel>& lock) { return lock->allow_auth != "Y"; });
    return locks;
}
}  // namespace

void AlloctionKeyVCModel::gainLockListMassageWithDic(const json& params, RowsHandler finish) {
    list_request::requestRows(*this, serviceURL(kListPath), params,
                              [finish = std::move(finish)](platform::Result<json> rows) {
                                  // The error is not passed on: the caller sees nullopt for a
                                  // failure and an array, possibly empty, for a success.
                                  if (finish) finish(rows ? std::optional<json>(*rows) : std::nullopt);
                              });
}

std::vector<std::shared_ptr<MainDataModel>> AlloctionKeyVCModel::parsegainLockListMassageWithData(
    const std::optional<json>& rows) {
    if (!rows || !rows->is_array()) return {};
    return authorisable(list_request::modelsOf<MainDataModel>(*rows));
}

std::vector<std::shared_ptr<MainDataModel>> AlloctionKeyVCModel::storedLocks() {
    MianViewLockerListDB table;
    table.createDataBase();
    return authorisable(table.getAllUsers());
}

void AlloctionKeyVCModel::saveCurrentLock(const MainDataModel& lock) {
    // Its id, right, window, names and number replace the previous lock's; the list does not say
    // where it is, so the previous lock's address goes.
    SaveUserDataHelp::sharedLockDataHelper()->saveModeInfo(lock);
    for (const char* key : {"detailAddress", "regionAddress", "regionCode", lock_address::kLockKey})
        SaveUserDataHelp::removeUser(key);
}

// The lock is stored before the navigation lookup, so it becomes the current one even when there
// is no drawer and no screen is pushed. Each step of the lookup passes a null on to the final
// check.
void AlloctionKeyVCModel::tableViewSelected(const std::shared_ptr<MainDataModel>& lock) {
    if (!lock) return;
    saveCurrentLock(*lock);
    auto screen = currentViewController();
    auto drawer = screen ? screen->drawerController() : nullptr;
    auto nav = drawer ? drawer->navigationController() : nullptr;
    if (!nav) return;
    auto sendKey = platform::ui::ViewController::create<SendKeyViewController>();
    sendKey->sendkeyType = 1;
    nav->push(sendKey, true);
}
