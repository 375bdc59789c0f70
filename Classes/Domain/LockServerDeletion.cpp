/*
 * Takes the current lock from a long press through an optional reset to its deletion on the
 * server. resetLockThenDelete resets the lock and then calls the deletion it was given;
 * deleteLockOnServer sends the request, runs the caller's purge on success and returns to the lock
 * list when the dialog closes. The lock's id and number come from the saved user data, so the
 * right lock must be current when these are called. Callbacks hold the screen weakly and stop
 * early once it has gone.
 */
#include "Classes/Domain/LockServerDeletion.h"

#include <set>

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "Classes/Ble/SettingVCModel.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/LockNotifications.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace lock_action {

namespace {
// The dialog's delay as the deletion asks it; the base dialog keeps it until "确定" all the same.
constexpr double kDeletionDialogDelay = 2;
}  // namespace

void attachDeletePress(std::shared_ptr<platform::ui::LongPressGestureRecognizer>& press,
                       platform::ui::TableViewCell& cell, bool isDeleteRow, double seconds,
                       std::function<void()> pressed) {
    using platform::ui::GestureRecognizer;
    if (!isDeleteRow) {
        // A cell that no longer shows the delete row must lose the press. The view check leaves
        // the recognizer alone when it sits on another cell.
        if (press && press->view().get() == &cell) cell.removeGestureRecognizer(press);
        return;
    }
    // Made once and then kept in the caller's pointer, so the duration and callback of the first
    // call stay in force and later ones are ignored.
    if (!press) {
        press = std::make_shared<platform::ui::LongPressGestureRecognizer>();
        press->minimumPressDuration = seconds;
        press->addTarget([pressed = std::move(pressed)](GestureRecognizer& g) {
            // A long press also reports changes and its end; reacting to Began alone calls back
            // once for each hold.
            if (pressed && g.state() == GestureRecognizer::State::Began) pressed();
        });
    }
    cell.addGestureRecognizer(press);
}

void clearCMDCache() {
    KeyCmdDB commands;
    commands.createDataBase();
    // This table is cleared by lock number and the next by lock id, both read from the saved
    // current lock, so call this before another lock becomes current.
    commands.deleteKeyCMDForLockNo(SaveUserDataHelp::readUserText("lock_no").value_or(""));
    DeleteKeyCmdDB deletions;
    deletions.createDataBase();
    deletions.deleteKeyCMDForLockId(SaveUserDataHelp::readUserText("lock_id").value_or(""));
}

void deleteLockOnServer(const std::shared_ptr<BaseViewController>& screen, std::function<void()> purge,
                        const std::string& refused) {
    if (!screen) return;
    screen->showHUB();
    auto request = SettingVCModel::create();
    std::weak_ptr<BaseViewController> weak = screen;
    request->requestForDeleteLockWithWithLock_id(
        SaveUserDataHelp::readUserText("lock_id").value_or(""),
        [weak, request, refused, purge = std::move(purge)](std::optional<nlohmann::json> reply,
                                                           platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            const auto code = reply ? server_reply::textOf(*reply, "rlt_code") : std::nullopt;
            // An absent code is unequal to any text, so no reply, or a reply without a code, takes
            // the refusal path too.
            if (code != "KX0000") {
                auto message = reply ? server_reply::textOf(*reply, "rlt_msg").value_or("") : "";
                // The service's own message comes first, then the caller's text, then the error's
                // description; with none of them the dialog's text is empty.
                if (message.empty()) message = !refused.empty() ? refused : error ? error->description : "";
                self->showDialog(message, kDeletionDialogDelay);
                return;
            }
            // Runs before the dialog, so the local data is already purged when closing it makes
            // the lock list reload.
            if (purge) purge();
            self->showDialog(kDeletedOnServer, kDeletionDialogDelay, [weak] {
                // Posted even if the screen has gone by now; only the way back to the list needs
                // it.
                platform::NotificationCenter::defaultCenter().post(kBindLockSuccessNotification);
                if (auto self = weak.lock()) LockTabMenu::backToLockerListView(*self);
            });
        });
}

namespace {
// The resets under way, each held until its run has returned: a model without a screen has nobody
// else to keep it, and a run the application never finished goes with the application.
struct ResetsUnderWay {
    std::set<std::shared_ptr<ResetLockerSecretVCModel>> models;
};
}  // namespace

void resetLockThenDelete(const std::shared_ptr<BaseViewController>& screen,
                         std::function<void()> deleteLock) {
    if (!screen) return;
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    // Both values are read before the first wait: the id fetches the command and the number later
    // finds the lock, so the two steps stay with one lock even if the current one changes in
    // between.
    const auto lockNo = SaveUserDataHelp::readUserText("lock_no").value_or("");
    if (lockId.empty() || lockNo.empty()) {
        screen->showDialog(kLockNotStored);
        return;
    }
    screen->showHUB();
    auto model = ResetLockerSecretVCModel::create();
    std::weak_ptr<BaseViewController> weak = screen;
    model->requestForInitKeyCMDForLockId(
        lockId, [weak, model, lockNo, deleteLock = std::move(deleteLock)](
                    platform::Result<std::shared_ptr<KeyCMDModel>> command) {
            auto self = weak.lock();
            if (!self) return;
            if (!command) {
                self->showDialog(kResetFailed);
                return;
            }
            // Stored before the run starts, because the callback given to it below holds the model
            // only weakly.
            platform::Registry::shared<ResetsUnderWay>()->models.insert(model);
            // The callback goes to the model itself, so a strong pointer inside it could make the
            // model keep itself alive.
            std::weak_ptr<ResetLockerSecretVCModel> running = model;
            model->findLockAndInitKeyPWForIpString(
                lockNo, *command, false, [weak, running, deleteLock](bool success, platform::ErrorPtr) {
                    // The model is released once its run has returned; it closes its link as it goes.
                    platform::RunLoop::main().post([running] {
                        // Removes this run's model alone, as the set compares pointers; other
                        // resets under way are untouched.
                        if (auto model = running.lock())
                            platform::Registry::shared<ResetsUnderWay>()->models.erase(model);
                    });
                    // Comes after the release is posted, so a closed screen does not leave the
                    // model in the set.
                    auto self = weak.lock();
                    if (!self) return;
                    // Hidden before deleteLock runs, since a deletion through deleteLockOnServer
                    // puts up its own.
                    self->hideHUB();
                    if (success) {
                        if (deleteLock) deleteLock();
                    } else {
                        self->showDialog(kResetFailed);
                    }
                });
        });
}

}  // namespace lock_action
