/*
 * Takes a name for the connected lock and runs the rest of the bind as a chain: register with the
 * service, set the clock, confirm the key, push a result screen. Each step starts only from the
 * accepted answer of the one before it, and a refusal leads to the failure or already-bound
 * screen. The callbacks hold the screen weakly, and the result steps act only while it is on top
 * of its stack. The opener hears the outcome once through the rename block.
 */
#include "Classes/ViewControllers/Bind/AddLockerSetNameVC.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Bind/AddLockerProgressVC.h"
#include "Classes/ViewControllers/Bind/AddLockerResultVC.h"
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Protocol/BleCodes.h"

using namespace platform::ui;
using platform::ErrorPtr;

void AddLockerSetNameVC::viewDidLoad() {
    AddLockerBaseViewController::viewDidLoad();
    const double width = Screen::width();
    addOwnBar();
    inputViewLeftView = view()->add<ImageView>({15, kBarHeight + 30, 40, 40}, "inputViewLeftView");
    setContentImage(*inputViewLeftView, Image::named("default_MyKey"));
    renameOfLockTF = view()->add<TextField>({60, kBarHeight + 30, width - 75, 40}, "renameOfLockTF");
    renameOfLockTF->placeholder = "门锁名称";
    // The clear 20-point view only indents the text from the field's left edge.
    renameOfLockTF->leftView = View::create({0, 0, 20, 40});
    renameOfLockTF->leftView->setBackgroundColor(Color::clear());
    renameOfLockTF->leftViewMode = TextField::ViewMode::Always;
    ensureButton = addFlowButton("确定", "ensureButton", &AddLockerSetNameVC::ensureButtonClicked);
}

// Pushing a result screen also makes this one disappear, so the outcome must be reported before
// the push. The false sent here then finds the block already used; it reaches the opener only when
// the screen goes without a result.
void AddLockerSetNameVC::viewWillDisappear(bool animated) {
    AddLockerBaseViewController::viewWillDisappear(animated);
    finishRename(false);
}

// The member is emptied before the block runs, so a second call, even one made from inside the
// block, finds nothing to call. The explicit nullptr is needed because a moved-from std::function
// may still hold something.
void AddLockerSetNameVC::finishRename(bool success) {
    auto block = std::move(renameBlock_);
    renameBlock_ = nullptr;
    if (block) block(success);
}

void AddLockerSetNameVC::ensureButtonClicked(Control&) {
    view()->endEditing(true);
    const auto name = renameOfLockTF->text();
    if (name.empty()) {
        presentAlertWhenPossible(kEmptyNameTitle, "", {"是"}, -1, nullptr);
        return;
    }
    requestForAddLockForName(name);
}

void AddLockerSetNameVC::backButtonClicked(Control&) {
    askToLeave(&AddLockerSetNameVC::popToMainViewController);
}

void AddLockerSetNameVC::requestForAddLockForName(const std::string& name) {
    showHUB();
    // The link may have dropped while the name was typed. The address is then empty, the model
    // refuses the request at once without sending it, and the run ends through the error dialog.
    auto device = BleService::sharedInstance()->connectedDevice();
    const auto key = HFBindVCModel::keyTextOf(cmdAck);
    // A new model is made for each request and held by the screen until the answer comes.
    requestModel_ = AddLockerRenameVCModel::create();
    requestModel_->setCurrentViewController(shared_from_this());
    auto weak = weakAs<AddLockerSetNameVC>();
    requestModel_->requestForAddLockWithToken(
        SaveUserDataHelp::storedToken().value_or(""), SaveUserDataHelp::readUserText("userId").value_or(""),
        SaveUserDataHelp::readUserText("uniqueIdentification").value_or(""), device ? device->ipString : "",
        name, key, [weak](platform::Status done) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            self->requestModel_.reset();
            const ErrorPtr judged = done.error();
            // A done status has no error to read, so it is tested before judged is dereferenced.
            const int code = done ? NetWorkRemindResult::kSuccess : judged->code;
            // A lock installed already is told apart from other refusals, since it gets its own
            // result screen and no error dialog.
            if (code == 3016) {
                self->bindLockAlreadyBinded();
            } else if (code == NetWorkRemindResult::kSuccess) {
                self->sendResetTimeCmd();
            } else {
                const auto* result = AddLockerProgressVC::judgedResultOf(judged);
                // The judge's own message is preferred; a failure without a judged result shows
                // the error's description.
                self->showDialog(result   ? result->message
                                 : judged ? judged->localizedDescription()
                                          : std::string(),
                                 kDialogForever, [weak] {
                                     // The failure screen waits for the dialog's callback, and the
                                     // screen is locked anew because it may be gone by then.
                                     if (auto self = weak.lock()) self->bindLockFail();
                                 });
            }
        });
}

void AddLockerSetNameVC::sendResetTimeCmd() {
    sendAndJudge(&BleCmdHelper::sendSetTimeCmd, kBleReplySetTime, &AddLockerSetNameVC::sendFetchKeySuccCmd);
}

void AddLockerSetNameVC::sendFetchKeySuccCmd() {
    // The confirm command takes an extra argument, so this wrapper fixes it at 1 to fit the Sender
    // signature.
    auto confirm = [](const BleCmdHelper::Bytes& bytes, const BleCmdHelper::Service& service,
                      BleCmdHelper::Response response) {
        BleCmdHelper::sendFetchKeySuccCmd(bytes, service, 1, std::move(response));
    };
    sendAndJudge(confirm, kBleReplyFetchKeySucc, &AddLockerSetNameVC::bindLockSuccess);
}

// Runs one link of the command chain. For the clock step, replyCode is kBleReplySetTime and next
// is sendFetchKeySuccCmd, which comes back here with its own code and bindLockSuccess as next. The
// busy indicator is hidden before either branch, so the next command shows it afresh.
void AddLockerSetNameVC::sendAndJudge(const Sender& send, std::int32_t replyCode,
                                      void (AddLockerSetNameVC::*next)()) {
    showHUB();
    auto weak = weakAs<AddLockerSetNameVC>();
    send(std::nullopt, BleService::sharedInstance(),
         [weak, replyCode, next](const platform::Result<BleBytes>& reply) {
             auto self = weak.lock();
             if (!self) return;
             self->hideHUB();
             if (!reply || !HFBindVCModel::acceptedReply(reply, replyCode)) return self->bindLockFail();
             ((*self).*next)();
         });
}

// Reports true before pushing, because the push makes the screen disappear and that reports false.
// Nothing happens when another screen is on top.
void AddLockerSetNameVC::bindLockSuccess() {
    if (!isTopOfStack()) return;
    finishRename(true);
    BleService::sharedInstance()->clearResopnseHandle();
    platform::NotificationCenter::defaultCenter().post(kBindLockSuccessNotification);
    navigationController()->push(ViewController::create<AddLockerSuccVC>(), true);
}

void AddLockerSetNameVC::bindLockFail() {
    if (!isTopOfStack()) return;
    finishRename(false);
    navigationController()->push(ViewController::create<AddLockerFailedVC>(), true);
}

// For the opener this counts as a failed rename, so the block gets false although the lock is
// registered.
void AddLockerSetNameVC::bindLockAlreadyBinded() {
    if (!isTopOfStack()) return;
    finishRename(false);
    BleService::sharedInstance()->clearResopnseHandle();
    navigationController()->push(ViewController::create<AddLockerAlreadyAddedVC>(), true);
}
