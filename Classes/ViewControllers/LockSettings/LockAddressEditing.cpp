/*
 * Carries a lock's address from the phone's store or the service into an editor's fields and
 * wheel, and back out through a save. readStored fills the members and takes the snapshot
 * `shown_`, against which a later save is checked. A save runs send, sendShown and sendAddress in
 * turn, and the phone's copy is written last, when the success dialog closes. The wheel has to be
 * made before showOnceHeld, because showing the rows also preselects the region on it. Callbacks
 * that touch the members first check that the screen is still alive.
 */
#include "Classes/ViewControllers/LockSettings/LockAddressEditing.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/AccountRequest.h"
#include "Classes/Domain/FreshSave.h"
#include "Classes/Domain/LockAddress.h"
#include "Classes/Views/SlidingSheet.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace {
// The dereference relies on isBlankString answering true for an absent text, so a missing key and
// a blank one both come back as an empty string.
std::string storedOrEmpty(const char* key) {
    const auto text = SaveUserDataHelp::readUserText(key);
    return StringNull::isBlankString(text) ? std::string() : *text;
}
}  // namespace

void LockAddressEditing::readStored() {
    regionCode = SaveUserDataHelp::readUserText("regionCode");
    address = storedOrEmpty("detailAddress");
    regionAddress = storedOrEmpty("regionAddress");
    // The snapshot uses the service's own field names so that it can be compared with a fresh
    // reply. It must stay apart from `regionCode`, which moves with the wheel: the check before a
    // save needs the address as it was first shown, not as edited.
    shown_ = {{"region_code", regionCode.value_or("")}, {"address", address}};
}

bool LockAddressEditing::mustRead() {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    return SaveUserDataHelp::storedToken() && !lockId.empty() && !lock_address::heldFor(lockId);
}

void LockAddressEditing::readAddress(BaseViewController& screen, std::function<void(bool held)> done) {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    // Held in a member, so the model is not released when this function returns with its request
    // still running.
    detailsModel = HFHomeVCModel::create();
    detailsModel->setCurrentViewController(screen.selfAs<platform::ui::ViewController>());
    screen.showHUB();
    detailsModel->requestForLockInfoWithLock_id(
        lockId, [this, weak = screen.weakAs<BaseViewController>(), lockId, done](service::Answer reply) {
            // This test also protects `this`, which lives inside the editor, so it has to come
            // before the members are touched.
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            const auto data =
                reply_field::read(serviceURL(HFHomeVCModel::kViewURL), reply, reply_field::dataObject);
            if (!data) {
                // A refusal without words shows no alert, but `done` still hears false, so the
                // caller is told of the failure either way.
                if (const auto refusal = service::refusalToShow(data); refusal && !refusal->message.empty())
                    AlertViewHelp::showAletrViews(refusal->message, self, nullptr);
                if (done) done(false);
                return;
            }
            // The address is filed under the lock id that was asked for, captured before the
            // request, and not under whichever lock is current when the answer arrives.
            lock_address::store(lockId, server_reply::textOf(*data, "region_code"),
                                server_reply::textOf(*data, "address"));
            // Has to follow the store: it reloads the members and `shown_` from what was just
            // written, and `done` then draws rows from them.
            readStored();
            if (done) done(true);
        });
}

void LockAddressEditing::showOnceHeld(BaseViewController& screen, const ControlPtr& save, bool mayRead,
                                      std::function<void()> addRows) {
    // The editor holds this, and the read's answer reaches nothing once the editor has gone.
    auto show = [this, addRows = std::move(addRows)] {
        if (addRows) addRows();
        // `regionCode` is read when this runs, not when the closure is made, so after a read the
        // wheel starts at the code just fetched.
        wheel->getALlDBData(regionCode);
    };
    // Kept before the early return so that both paths leave it set; send runs it again when the
    // address turns out to have changed on the service.
    showRows_ = show;
    if (!mayRead || !mustRead()) return show();
    save->setEnabled(false);
    readAddress(screen, [save = std::weak_ptr<Control>(save), show](bool held) {
        // After a failed read the button stays disabled and no rows are added, so an address that
        // was not read cannot be overwritten.
        if (!held) return;
        if (auto button = save.lock()) button->setEnabled(true);
        show();
    });
}

void LockAddressEditing::makeWheel(const PickerViewPtr& picker, bool paletteRows,
                                   std::function<void(const RegionChoice&)> changed) {
    wheel = RegionWheel::create(picker);
    wheel->selectionOrder = {1, 0, 2};
    wheel->paletteRowColor = paletteRows;
    // The wheel's own argument is ignored. Going through setRegionAddress updates `regionCode`
    // first, so `changed` already finds the new code in place.
    wheel->didChange = [this, changed = std::move(changed)](const RegionChoice&) {
        const auto choice = setRegionAddress();
        if (changed) changed(choice);
    };
}

RegionChoice LockAddressEditing::setRegionAddress() {
    auto choice = wheel->currentRegion();
    if (choice.code) regionCode = choice.code;
    return choice;
}

void LockAddressEditing::showSheet(const ViewPtr& over) {
    // The sheet is dereferenced here, so the editor must have set it before calling; hideSheet, in
    // contrast, accepts a missing one.
    if (sliding_sheet::isShown(*sheet, *over)) return;
    sliding_sheet::slideIn(sheet, over, kSheetSlide);
}

void LockAddressEditing::hideSheet() {
    if (sheet) sliding_sheet::slideOut(sheet, kSheetSlide);
}

void LockAddressEditing::send(BaseViewController& screen, const std::string& regionTitle,
                              const std::string& detail, std::function<void()> ending) {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    // The editor holds this, and neither answer runs once the editor has gone.
    fresh_save::saveUnlessChanged(
        screen,
        {.shown = shown_,
         .keys = {"region_code", "address"},
         .read = fresh_save::dataOf(screen, HFHomeVCModel::kViewURL, {{"lock_id", lockId}}),
         .show =
             [this, lockId](const nlohmann::json& now) {
                 lock_address::store(lockId, server_reply::textOf(now, "region_code"),
                                     server_reply::textOf(now, "address"));
                 // Takes a new snapshot as well. If the editor showed code "100" and the service
                 // now holds "200", `shown_` becomes "200", and the next save is compared with
                 // that instead of being turned back again for the same change.
                 readStored();
                 if (showRows_) showRows_();
             }},
        [this, weak = screen.weakAs<BaseViewController>(), regionTitle, detail, ending = std::move(ending)] {
            if (auto self = weak.lock()) sendShown(*self, regionTitle, detail, ending);
        });
}

void LockAddressEditing::sendShown(BaseViewController& screen, const std::string& regionTitle,
                                   const std::string& detail, std::function<void()> ending) {
    district = regionTitle;
    address = StringNull::isBlankString(detail) ? std::string() : detail;
    // The code comes from the wheel's last choice or the stored value, not from the button's
    // title; with neither, an empty code is sent.
    const std::string code = StringNull::isBlankString(regionCode) ? std::string() : *regionCode;
    const nlohmann::json params = {{"access_token", SaveUserDataHelp::storedToken().value_or("")},
                                   {"lock_id", SaveUserDataHelp::readUserText("lock_id").value_or("")},
                                   {"op_type", "1"},
                                   {"region_code", code},
                                   {"address", address}};
    // The lock id is taken out of the parameters, so the stored address is tied to exactly the
    // lock the request named.
    sendAddress(screen, kEditLockPath, params,
                {district, address, code, params["lock_id"].get<std::string>()}, std::move(ending));
}

void LockAddressEditing::sendAddress(BaseViewController& screen, const char* path,
                                     const nlohmann::json& params, const StoredAddress& stored,
                                     std::function<void()> ending) {
    account_request::submit(
        screen, path, params,
        [weak = screen.weakAs<BaseViewController>(), stored,
         ending = std::move(ending)](service::Answer answer) {
            auto self = weak.lock();
            if (!self || !answer.ok()) return;
            // The stored copy is passed by value and the writes do not depend on the screen, so
            // they happen on dismissal even if the editor has gone by then.
            self->showDialog("修改成功", BaseViewController::kDialogForever, [weak, stored, ending] {
                SaveUserDataHelp::saveUserMessage(stored.regionAddress, "regionAddress");
                SaveUserDataHelp::saveUserMessage(stored.detailAddress, "detailAddress");
                SaveUserDataHelp::saveUserMessage(stored.regionCode, "regionCode");
                if (stored.lockId)
                    SaveUserDataHelp::saveUserMessage(*stored.lockId, lock_address::kLockKey);
                else
                    lock_address::forgetWhose();
                if (auto self = weak.lock()) {
                    auto nav = self->navigationController();
                    // Pops only while the editor is on top; otherwise the pop would remove some
                    // other screen.
                    if (nav && nav->topViewController() == self) nav->pop(true);
                }
                // Runs whether or not the editor was popped or still exists, so an ending that
                // uses the screen has to check for it itself.
                if (ending) ending();
            });
        });
}
