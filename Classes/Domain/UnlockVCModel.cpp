/*
 * Opens a door lock over Bluetooth and then does the upkeep that needs the same link. openLockWith
 * starts it, and each step leads to the next from its callback: search, connection, unlock
 * command, then battery level, pending password deletions, history clearing and history reading.
 * The callbacks of these steps hold the model weakly and carry the number of their opening, so a
 * late one is dropped. The flags running_, outcome_ and ended_ let one result through per opening;
 * a success waits for both chainDone_ and finishDeletePW before the link is closed and the caller
 * hears of it.
 */
#include "Classes/Domain/UnlockVCModel.h"

#include <cmath>
#include <utility>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/BLTCUnlockCountTest.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Protocol/BleCodes.h"
#include "Utils/Base64.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

namespace {

// Error codes told apart below: 103 and 106 when connecting, 108 after the unlock command. They
// choose the detail text and the statistics event; the remaining codes share a general case.
constexpr int kUnlockNoServiceCode = 103;
constexpr int kLinkLostCode = 106;
constexpr int kNoReplyCode = 108;
// Type 1 locks are left out of the history clearing; for type 16 saveUnlockHistory writes no local
// row.
constexpr int kUnlockLockTypeStepped = 1;
constexpr int kUnlockLockTypeSecure = 16;
constexpr const char* kSendFailed = "开锁失败-发送指令失败";

// A missing lock or Id gives an empty string, on which uploadLockPower and getNeedDeleteCMDList do
// nothing.
std::string idOf(const std::shared_ptr<MainDataModel>& lock) {
    return lock ? lock->Id.value_or("") : std::string();
}

void event(const char* id) {
    StatisticsHelper::clickLogEventWithEventID(id);
}

}  // namespace

std::shared_ptr<UnlockVCModel> UnlockVCModel::create(
    const std::shared_ptr<platform::ui::ViewController>& screen) {
    auto model = std::shared_ptr<UnlockVCModel>(new UnlockVCModel);
    model->backForFinish = false;
    model->setCurrentViewController(screen);
    // Kept apart from the current screen, so that each opening can start from this one again if
    // the current screen was changed in between.
    model->homeScreen_ = screen;
    return model;
}

UnlockVCModel::~UnlockVCModel() {
    // The screen left during the chain takes the model and the link with it; the door has opened.
    if (running_ && !outcome_ && doorOpened_) endTiming(true, "", "");
}

// The check of timing_ leaves the shared counter alone once this opening's timing is closed. The
// two texts are joined by a comma: "开锁失败" with "门锁无响应" is recorded as "开锁失败,门锁无响应".
void UnlockVCModel::endTiming(bool ok, const std::string& message, const std::string& debugMessage) {
    auto timing = BLTCUnlockCountTest::sharedInstance();
    if (timing->isOpen(timing_)) timing->endUnlocCountForStatus(ok, message + "," + debugMessage);
}

// --- before the opening ------------------------------------------------------------------------

void UnlockVCModel::requestDeletePWDCmdForLockId(const std::string& lockId, ReplyHandler finish) {
    const auto url = serviceURL(kDeleteListURL);
    if (lockId.empty()) {
        if (finish) finish(SendKeyVCModel::missingArguments(url));
        return;
    }
    service::send(*this, url, {{"lock_id", lockId}}, [finish](service::Answer reply) {
        // Worked out first, because the reply is moved into `finish` on the next line. The alert
        // then follows the caller's own handling.
        const auto refusal = service::refusal(reply);
        if (finish) finish(std::move(reply));
        if (auto message = server_reply::messageToShow(*refusal))
            ScreenServices::shared().showStandardAlert(*message, nullptr);
    });
}

// Fetches the deletions the server wants done on this lock and stores them, so that a later
// opening can send them over the link. On a failed request the stored ones are left as they are.
void UnlockVCModel::requestAndSaveDeletePWDCmdListForLockId(const std::string& lockId, OkHandler finish) {
    requestDeletePWDCmdForLockId(lockId, [lockId, finish](platform::Result<json> reply) {
        if (!reply) {
            if (finish) finish(reply.error());
            return;
        }
        const json& body = *reply;
        MorvaneDeleteUnlockKeyHelper helper;
        // Missing "data", or data that is no array, counts as an empty list, and an empty list
        // clears what is stored for this lock.
        const json list = body.contains("data") && body["data"].is_array() ? body["data"] : json::array();
        if (list.empty()) helper.deleteKeyCMDForKeyModelFor(lockId);
        for (const auto& item : list) {
            if (!item.is_object()) continue;
            auto model = std::make_shared<DeleteKeyCMDModel>();
            model->setValuesForKeys(item);
            // Set after the values of the item, so it replaces any lock_id the item carried; the
            // rows are looked up by this id when the door is opened.
            model->lock_id = lockId;
            helper.saveDeleteUnlockKeyModel(model);
        }
        if (finish) finish({});
    });
}

// Answers from the local store when it has a command for this key, and asks the server otherwise.
// A fetched command is stored before `finish` hears it; a missing lock or a failed request gives
// null.
void UnlockVCModel::getCurrentKeyOpenDoorCommandForWithKey(const std::shared_ptr<MainDataModel>& lock,
                                                           CommandHandler finish) {
    if (!lock) {
        if (finish) finish(nullptr);
        return;
    }
    if (auto cached = MainModel::getKeyCommandFromDBWithKey(*lock)) {
        if (finish) finish(cached);
        return;
    }
    // Held in a member so that the requesting model outlives this call while the reply is on its
    // way.
    mainModel = MainModel::create();
    mainModel->gainKeyCmdForLockId(idOf(lock), MainModel::kOpenDoor,
                                   [lock, finish](platform::Result<json> reply) {
                                       std::shared_ptr<KeyCMDModel> command;
                                       if (reply) {
                                           command = MainModel::parseKeyCMDModelForLock(lock.get(), *reply);
                                           MainModel::saveKeyCmd(command);
                                       }
                                       if (finish) finish(command);
                                   });
}

// --- the opening -------------------------------------------------------------------------------

bool UnlockVCModel::openLockWith(const std::shared_ptr<MainDataModel>& lock,
                                 const std::shared_ptr<KeyCMDModel>& command, FinishHandle finish) {
    // A refused call returns false and does not call `finish`, so the caller has to look at the
    // return value.
    if (running_ || !lock) return false;
    running_ = true;
    ended_ = false;
    outcome_ = false;
    chainDone_ = false;
    connected_ = false;
    doorOpened_ = false;
    finishDeletePW = false;
    finishShowMessage = false;
    // An earlier opening may have ended before its records step took this account; left here, it
    // would be credited with the records of this one.
    openedFor_.reset();
    // Callbacks left over from an earlier opening still carry the old number and are turned away
    // by current().
    ++opening_;
    beginOperation();
    if (auto screen = homeScreen_.lock()) setCurrentViewController(screen);

    finishHandle = std::move(finish);
    DDLoggerHelper::logForActionStartWithMainActionMessage(
        "开锁", "lock_no:" + lock->lock_no.value_or("") +
                    " key_id:" + (command ? command->key_id.value_or("") : std::string()));
    event("030101");
    timing_ = BLTCUnlockCountTest::sharedInstance()->startUnlockCount();
    lockDataModel = lock;
    currentKeyCommandModel = command;
    findLockAndUnlockForIpString(lock->lock_no.value_or(""));
    return true;
}

void UnlockVCModel::findLockAndUnlockForIpString(const std::string& ipString) {
    if (currentViewController()) showHUD();
    auto weak = weakAs<UnlockVCModel>();
    const unsigned opening = opening_;
    findLockForIpString(ipString, false, [weak, opening] {
        auto self = weak.lock();
        if (!self || !self->current(opening)) return;
        // The search callback carries no result, so whether a lock was found is read from
        // currentLock().
        if (self->currentLock()) return self->startUnlock();
        self->unlockFailWithMessage("未发现门锁");
        event("030200");
        DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"), "开锁失败-门锁搜索失败",
                                            "");
    });
}

void UnlockVCModel::startUnlock() {
    BLTCUnlockCountTest::sharedInstance()->beginConnect();
    auto weak = weakAs<UnlockVCModel>();
    const unsigned opening = opening_;
    connectLock(currentLock(), [weak, opening](platform::Status connected) {
        auto self = weak.lock();
        // A link lost after the connection reports here again; the step under way sees it itself.
        if (!self || !self->current(opening) || self->connected_) return;
        // Set on a failed connection too, so one report per opening is acted on, good or bad.
        self->connected_ = true;
        BLTCUnlockCountTest::sharedInstance()->finishConnectForStatus(connected.ok());
        if (connected) return self->sendUnlockCMDForLock();
        const auto error = platform::reasonOf(connected);
        DDLoggerHelper::logForConnectError(error, "开锁失败-门锁连接失败", "");
        // 106 sends no statistics event, 103 sends 030202, and any other code sends 030201 with
        // the error's domain as the detail. A failure without an error object gets code 0 and
        // falls into the last case.
        const int code = error ? error->code : 0;
        if (code == kLinkLostCode) return self->unlockFailWithMessage("连接门锁中断", "连接门锁异常断开");
        if (code == kUnlockNoServiceCode) {
            event("030202");
            return self->unlockFailWithMessage("连接门锁失败", "连接门锁无服务");
        }
        event("030201");
        self->unlockFailWithMessage("连接门锁失败", error ? error->domain : std::string());
    });
}

void UnlockVCModel::sendUnlockCMDForLock() {
    auto bytes = getActionCommandDataFor(currentKeyCommandModel);
    // Nothing has gone over the link yet, so the stored command is kept here, unlike after a
    // failed reply.
    if (!bytes) return unlockFailWithMessage("开锁失败", "初始化指令失败");
    if (currentLock()) initializeBleCmdHelperForLockIp(currentLock()->ipString);
    auto weak = weakAs<UnlockVCModel>();
    const unsigned opening = opening_;
    BleCmdHelper::sendUnlockCmd(
        *bytes, BleService::sharedInstance(),
        [weak, opening](const platform::Result<BleBytes>& reply) {
            auto self = weak.lock();
            if (self && self->current(opening)) self->handleUnlockReply(reply);
        });
}

// Sorts the reply in order: transport error, unreadable or foreign acknowledgement, expired
// command, any other bad status. What is left counts as an open door and starts the upkeep chain.
void UnlockVCModel::handleUnlockReply(const platform::Result<BleBytes>& reply) {
    const platform::ErrorPtr& error = reply.error();
    DDLoggerHelper::logForSendCMDError(error, kSendFailed, "开锁");
    // The stored command is deleted before the failure is reported, so a caller that tries again
    // from its finish handler does not find this row any more. A null event id sends no statistics
    // event.
    auto fail = [this](const char* eventId, const std::string& message, const std::string& debugMessage) {
        if (eventId) event(eventId);
        clearUnlockCMDForUnlockFail();
        unlockFailWithMessage(message, debugMessage);
    };
    if (error) {
        if (error->code == kNoReplyCode) return fail("030204", "开锁失败", "门锁无响应");
        return fail("030203", "开锁失败", "发送开门指令失败");
    }
    auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
    if (!ack || ack->cmdType() != kBleReplyUnlock) return fail("030203", "开锁失败", "开锁响应校验不正确");
    if (ack->status() == kBleStatusCommandExpired) return fail(nullptr, "开锁失败，指令过期", "");
    // Two statuses pass as opened: 0 and kBleStatusDoorOpenedAgain.
    if (ack->status() != 0 && ack->status() != kBleStatusDoorOpenedAgain)
        return fail(nullptr, "开锁失败，其他错误", "");

    // Read by the destructor: if the model goes away during the chain, the timing is still closed
    // as a success.
    doorOpened_ = true;
    saveUnlockHistory();
    // The user hears of the success now and not after the chain. For this reason the chain ends
    // with an empty message, which shows no second dialog.
    if (auto screen = currentViewController()) {
        hidHUD();
        ScreenServices::shared().showDialog("开锁成功", screen);
    }
    startChain();
}

// Settles the opening as failed, once; later results return at the first line. The link is closed
// after the dialog has been shown, or at once when there is no text or no screen for it.
void UnlockVCModel::unlockFailWithMessage(const std::string& message, const std::string& debugMessage) {
    if (!running_ || ended_ || outcome_) return;
    outcome_ = true;
    claimEnd();
    // The deletions do not run in a failed opening, and the closing below waits for this flag, so
    // it is set by hand.
    finishDeletePW = true;
    const auto shown = getMessage(message, debugMessage);
    if (currentViewController()) hidHUD();
    endTiming(false, message, debugMessage);
    auto screen = currentViewController();
    if (shown.empty() || !screen) {
        finishShowMessage = true;
        return disConnectionLockForActionSuccess(false);
    }
    finishShowMessage = false;
    auto weak = weakAs<UnlockVCModel>();
    ScreenServices::shared().showDialog(shown, screen, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->finishShowMessage = true;
        self->disConnectionLockForActionSuccess(false);
    });
}

// Called from two places, the end of the chain and the end of the deletion report; whichever comes
// last finds both conditions met and ends the opening. The outcome_ check turns a second call
// away.
void UnlockVCModel::unlockSucessWithmessage(const std::string& message, const std::string& debugMessage) {
    if (!running_ || ended_ || outcome_) return;
    outcome_ = true;
    claimEnd();
    DDLoggerHelper::logForSuccessWithMainActionMessage(
        "开锁成功", currentKeyCommandModel ? currentKeyCommandModel->key_id.value_or("") : std::string());
    if (currentViewController()) hidHUD();
    // A success does not wait for a dialog, so this half of the closing condition is met at once.
    finishShowMessage = true;
    event("030301");
    endTiming(true, message, debugMessage);
    auto screen = currentViewController();
    disConnectionLockForActionSuccess(true);
    if (!message.empty() && screen) ScreenServices::shared().showDialog(message, screen);
}

// Lets the opening end when the deletions and the message are both done, and for a success when
// the chain is done as well. A failure does not ask for the chain, which was not started.
void UnlockVCModel::disConnectionLockForActionSuccess(bool success) {
    if (!finishDeletePW || !finishShowMessage) return;
    if (success && !chainDone_) return;
    endOperation(success);
}

void UnlockVCModel::endOperation(bool success) {
    if (!running_ || ended_) return;
    ended_ = true;
    // Copied as text before the link is closed, because the callback needs it even when the model
    // has gone by then. Without a found lock the number of the requested lock is used.
    std::string ipString = currentLock() ? currentLock()->ipString : std::string();
    if (ipString.empty() && lockDataModel) ipString = lockDataModel->lock_no.value_or("");
    auto weak = weakAs<UnlockVCModel>();
    BaseCMDVCModel::disConnectionLockForActionSuccess(
        success, [weak, success, ipString](platform::Result<bool>) {
            if (success) MorvaneUnlockHelper::sharedInstance()->finishUnlockForLock_no(ipString);
            auto self = weak.lock();
            if (!self) return;
            // Cleared after the link is closed, since openLockWith refuses while it is set, and
            // before the handler runs, so that the handler may start the next opening.
            self->running_ = false;
            self->callFinishHandle(success, nullptr);
        });
}

void UnlockVCModel::cancelUnlock() {
    if (!running_ || ended_) return;
    // The deletion in flight is not stopped, but no further one is sent after the cancel.
    ++relayRun_;
    // Dropped without a call, so the chain does not go on to its next step.
    relayFinish_ = nullptr;
    // Set here because a cancel goes past the two result functions: a reply still to come then
    // stops at their guards, and the finish handler hears one answer.
    outcome_ = true;
    claimEnd();
    ended_ = true;
    auto weak = weakAs<UnlockVCModel>();
    BaseCMDVCModel::disConnectionLockForActionSuccess(false, [weak](platform::Result<bool>) {
        auto self = weak.lock();
        if (!self) return;
        self->running_ = false;
        self->callFinishHandle(false, nullptr);
    });
}

// Runs when the lock's reply was an error or a refusal, not when the search or the connection
// failed. A command without a key_id cannot be found in the table and is left alone.
void UnlockVCModel::clearUnlockCMDForUnlockFail() {
    if (!currentKeyCommandModel || !currentKeyCommandModel->key_id) return;
    KeyCmdDB db;
    db.createDataBase();
    db.deleteKeyCMDForKeyId(currentKeyCommandModel->key_id);
}

void UnlockVCModel::saveUnlockHistory() {
    const auto userId = SaveUserDataHelp::readUserText("userId");
    // That lock keeps its own record of the opening; it comes with the records step, credited to the
    // account the door was opened for, whoever is signed in by then.
    if (currentLock() && currentLock()->lockType == kUnlockLockTypeSecure) {
        openedFor_ = userId;
        return;
    }
    UnlockHistoryModel row;
    row.userId = userId;
    row.lockerId = lockDataModel ? lockDataModel->Id : std::nullopt;
    row.unlockerType = 0;
    // Whole seconds, rounded down: 1700000000.9 is stored as 1700000000.
    row.unlockTime = static_cast<std::int64_t>(std::floor(platform::phone_clock::nowSeconds()));
    UnlockHistoryDB db;
    db.createDataBase();
    // A row that cannot be stored brings up an alert but does not stop the chain; the door is open
    // already.
    if (!db.insertUnlockHistoryModel(row))
        ScreenServices::shared().showStandardAlert(UnlockHistoryDB::kNotStored);
}

// --- the chain ---------------------------------------------------------------------------------

void UnlockVCModel::startChain() {
    auto weak = weakAs<UnlockVCModel>();
    const unsigned opening = opening_;
    sendGetPowerCMDForLock(currentLock(), [weak, opening](std::optional<int> level) {
        auto self = weak.lock();
        if (!self || !self->current(opening)) return;
        const auto lockId = idOf(self->lockDataModel);
        // Not waited for: the upload goes to the server while the link is used for the deletions.
        if (level) self->uploadLockPower(*level, lockId, self->currentLock());
        self->deletePWDCmdListWithLockId(lockId, [weak, opening] {
            auto self = weak.lock();
            if (self && self->current(opening)) self->chainAfterDeletions();
        });
    });
}

// Second half of the upkeep: clear, read the history, wait, clear again. The results of both
// clears are ignored. Each clear looks up the stored record anew, so the second one sends a
// command if a record is there by then, even when the first had none or used its own up.
void UnlockVCModel::chainAfterDeletions() {
    auto weak = weakAs<UnlockVCModel>();
    const unsigned opening = opening_;
    auto last = [weak, opening] {
        auto self = weak.lock();
        if (!self || !self->current(opening)) return;
        self->sendClearUnlockHisCacheCMDForLock(self->currentLock(), [weak, opening](bool) {
            auto self = weak.lock();
            if (!self || !self->current(opening)) return;
            self->chainDone_ = true;
            // With the deletion report still on its way to the server the opening stays open here,
            // and requestForDeleteCMDSucess ends it when the report is over.
            if (self->finishDeletePW) self->unlockSucessWithmessage("");
        });
    };
    sendClearUnlockHisCacheCMDForLock(currentLock(), [weak, opening, last](bool) {
        auto self = weak.lock();
        if (!self || !self->current(opening)) return;
        self->readAndUploadOpenHistoryListFinish([weak, opening, last] {
            auto self = weak.lock();
            if (!self || !self->current(opening)) return;
            platform::dispatch::after(kSecondClearDelay, last);
        });
    });
}

// The level is empty when there is no lock, when the upload helper declines this lock, or when the
// reply holds no level.
void UnlockVCModel::sendGetPowerCMDForLock(const BleDevicePtr& lock, PowerHandler finish) {
    if (!lock || !canUploadPowerForIpString(lock->ipString)) {
        if (finish) finish(std::nullopt);
        return;
    }
    BleCmdHelper::sendGetPowerCmd(
        std::nullopt, BleService::sharedInstance(),
        [finish](const platform::Result<BleBytes>& reply) {
            if (finish) finish(BleCmdHelper::powerLevelOf(BleService::sharedInstance(), reply));
        });
}

bool UnlockVCModel::canUploadPowerForIpString(const std::string& ipString) const {
    return MorvaneUploadPowerHelper::sharedInstance()->canUploadDateForIpString(ipString);
}

void UnlockVCModel::finishUploadPowerForIpString(const std::string& ipString) {
    MorvaneUploadPowerHelper::sharedInstance()->currentUploadPowerDate(platform::phone_clock::nowSeconds(),
                                                                       ipString);
}

void UnlockVCModel::uploadLockPower(int level, const std::string& lockId, const BleDevicePtr& lock) {
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || !token) return;
    const auto url = serviceURL(kPowerUploadURL);
    // Copied, like the URL, so that the reply can be handled without the model, which may be gone
    // by then.
    const std::string ipString = lock ? lock->ipString : std::string();
    // Unjudged by the layer: only a reply is judged, a transport failure records nothing.
    service::send(
        *this, url, {{"lock_id", lockId}, {"power", level}, {"access_token", *token}},
        [url, ipString](service::Answer reply) {
            if (reply) {
                auto judged = service::judge(url, reply);
                // The upload date is recorded on a judged success; after a refusal or a transport
                // failure the helper keeps the date it had. The notification goes out in each of
                // these cases.
                if (judged->isSuccess() && !ipString.empty())
                    MorvaneUploadPowerHelper::sharedInstance()->currentUploadPowerDate(
                        platform::phone_clock::nowSeconds(), ipString);
            }
            platform::NotificationCenter::defaultCenter().post(kPowerUploadedNotification);
        },
        {.judge = false});
}

std::vector<std::shared_ptr<DeleteKeyCMDModel>> UnlockVCModel::getNeedDeleteCMDList(
    const std::string& lockId) {
    if (lockId.empty()) return {};
    return MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId(lockId);
}

// finishDeletePW stays false from here until the deletions have been reported to the server, which
// holds back the end of a successful opening. With nothing to delete it is set before `finish`
// runs, so the chain finds it true.
void UnlockVCModel::deletePWDCmdListWithLockId(const std::string& lockId, Finish finish) {
    finishDeletePW = false;
    auto list = getNeedDeleteCMDList(lockId);
    if (list.empty()) {
        finishDeletePW = true;
        if (finish) finish();
        return;
    }
    DDLoggerHelper::logForActionStartWithMainActionMessage("删除门锁上待删密码", "");
    deleteCMDForCMDList(list, lockId, std::move(finish));
}

void UnlockVCModel::deleteCMDForCMDList(const std::vector<std::shared_ptr<DeleteKeyCMDModel>>& list,
                                        const std::string& lockId, Finish finish) {
    // A relay still waiting for a reply (its opening was cancelled) is dropped: its replies must not
    // walk this list, and its caller hears that it is over.
    ++relayRun_;
    if (auto superseded = std::move(relayFinish_)) superseded();
    relayList_ = list;
    relayDone_.clear();
    relayLockId_ = lockId;
    relayFinish_ = std::move(finish);
    // The caller goes on first; the empty id list then makes the report step set finishDeletePW
    // without asking the server.
    if (relayList_.empty()) {
        auto block = std::move(relayFinish_);
        relayFinish_ = nullptr;
        if (block) block();
        return requestForDeleteCMDSucess({}, lockId, nullptr);
    }
    relayNext(0);
}

// One deletion in flight: the next is sent on the reply to the previous one.
void UnlockVCModel::relayNext(std::size_t index) {
    auto item = relayList_.at(index);
    KeyCMDModel command;
    // A missing item leaves the command empty; its reply cannot count as a deletion, because the
    // check below asks for an item with an Id.
    command.command = item ? item->command_val : std::nullopt;
    auto bytes = getActionCommandDataFor(std::make_shared<KeyCMDModel>(command));
    auto weak = weakAs<UnlockVCModel>();
    const unsigned run = relayRun_;
    BleCmdHelper::sendCmd(
        bytes, BleService::sharedInstance(),
        [weak, index, item, run](const platform::Result<BleBytes>& reply) {
            auto self = weak.lock();
            if (!self || run != self->relayRun_) return;
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            // Two reply types confirm a deletion. An unconfirmed item is skipped and the relay
            // goes on: if the second of three is refused, relayDone_ ends up with the ids of the
            // first and the third, and these two are reported.
            if (ack && ack->status() == 0 &&
                (ack->cmdType() == kBleReplyDeletePassword || ack->cmdType() == kBleReplySetFuncPW) && item &&
                item->Id) {
                self->relayDone_.push_back(*item->Id);
            }
            if (index + 1 < self->relayList_.size()) return self->relayNext(index + 1);
            // Taken out of the member before it is called, so that it cannot run twice. It comes
            // before the report, which lets the chain use the link while the server is being told.
            auto block = std::move(self->relayFinish_);
            self->relayFinish_ = nullptr;
            if (block) block();
            self->requestForDeleteCMDSucess(self->relayDone_, self->relayLockId_, nullptr);
        });
}

// Tells the server which deletions the lock has confirmed. Without ids `done` runs at once, inside
// the call.
void UnlockVCModel::requestForDeleteCMDSucess(const std::vector<std::string>& ids, const std::string& lockId,
                                              OkHandler finish) {
    auto weak = weakAs<UnlockVCModel>();
    auto done = [weak, finish](platform::Status reported) {
        auto self = weak.lock();
        if (self) {
            // Set after a failed report too, so an unreachable server does not keep the opening
            // from ending.
            self->finishDeletePW = true;
            // The opening ends once both the chain and this report are over.
            if (self->running_ && !self->ended_ && self->chainDone_) self->unlockSucessWithmessage("");
        }
        if (finish) finish(std::move(reported));
    };
    if (ids.empty()) return done({});
    // The Id of the lock being opened takes precedence; the relay's own id serves when that one is
    // missing.
    const std::string reportedId = lockDataModel && lockDataModel->Id ? *lockDataModel->Id : lockId;
    SendKeyVCModel().requestForPWDFK_Delete_SucessWithLock_id(
        reportedId, ids, [ids, reportedId, done](std::optional<json>, platform::ErrorPtr error) {
            if (error) {
                DDLoggerHelper::logForActionEndWithMainActionMessage(
                    "删除门锁待删密码", "删除成功通知服务器失败,ids:" + json(ids).dump());
            } else {
                // The stored deletions go once the server has accepted the report. After a failure
                // they stay, so the next opening sends them again and makes another report.
                MorvaneDeleteUnlockKeyHelper().deleteKeyCMDForKeyModelFor(reportedId);
            }
            done(platform::statusOf(error));
        });
}

// Sends the lock the stored clear data for its history. False means a failure as well as nothing
// to do: no lock, a type 1 lock, no Id, or no stored data that decodes to at least one byte.
void UnlockVCModel::sendClearUnlockHisCacheCMDForLock(const BleDevicePtr& lock,
                                                      std::function<void(bool)> finish) {
    auto report = [finish](bool ok) {
        if (finish) finish(ok);
    };
    if (!lock || lock->lockType == kUnlockLockTypeStepped || !dataModel || !dataModel->Id)
        return report(false);
    const std::string lockId = *dataModel->Id;
    HFUnlockHisClearModelDB db;
    db.createDataBase();
    auto record = db.getHisClearModel(lockId);
    auto bytes = record && record->base64DataString ? base64Decode(*record->base64DataString) : std::nullopt;
    if (!bytes || bytes->empty()) return report(false);
    BleCmdHelper::sendGetSetCmdSuc(
        std::nullopt, 0, static_cast<std::uint16_t>(bytes->size()), *bytes, BleService::sharedInstance(),
        [lockId, report](const platform::Result<BleBytes>& reply) {
            if (!reply) {
                DDLoggerHelper::logForSendCMDError(reply.error(), "发送清除开门记录指令失败", "清除开门记录");
                return report(false);
            }
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            // The record is removed when the lock has confirmed the clearing with status 0.
            // Otherwise it stays stored and is sent again at the next call.
            if (ack && ack->cmdType() == kBleReplyGetSetCmdSuc && ack->status() == 0) {
                HFUnlockHisClearModelDB table;
                table.createDataBase();
                table.removeHisClearModel(lockId);
                return report(true);
            }
            DDLoggerHelper::logForSendCMDError(nullptr, "发送清除开门记录指令失败", "清除开门记录");
            report(false);
        });
}

// Reads the lock's own history over the open link and then starts the upload of what was stored.
// `finish` is called when the reading is over, with or without success, so the chain does not
// depend on it.
void UnlockVCModel::readAndUploadOpenHistoryListFinish(Finish finish) {
    if (!dataModel) {
        if (finish) finish();
        return;
    }
    const auto lockNo = dataModel->lock_no.value_or("");
    DDLoggerHelper::logForActionStartWithMainActionMessage("获取开门记录", lockNo);
    auto history = GetUnlockHistoryModel::create();
    history->dataModel = dataModel;
    history->locker = currentLock();
    // The link has to stay open after the reading, as the second clear still needs it.
    history->disableDisconnectAfterFinish = true;
    // Handed over once and emptied, so a later reading does not credit this account again.
    history->openedFor = std::exchange(openedFor_, std::nullopt);
    // Kept until the next opening: the upload answers after the chain has gone on.
    historyModel_ = history;
    // Weak, because the callback is given to the history model itself; a strong pointer there
    // could keep that model alive through its own callback.
    std::weak_ptr<GetUnlockHistoryModel> weakHistory = history;
    history->findLockAndReadHistoryForIpString(
        lockNo, [weakHistory, lockNo, finish](bool, platform::ErrorPtr) {
            DDLoggerHelper::logForActionEndWithMainActionMessage("获取开门记录", lockNo);
            DDLoggerHelper::logForActionStartWithMainActionMessage("上传开门记录", lockNo);
            // The chain goes on before the upload starts, and the upload needs no link.
            if (finish) finish();
            if (auto history = weakHistory.lock()) {
                history->readOpenListFromSqlite([lockNo](const auto&) {
                    DDLoggerHelper::logForActionEndWithMainActionMessage("上传开门记录", lockNo);
                });
            }
        });
}

// Opens the detail screen of a lock, one for installers and another for the remaining users. The
// statistics event is counted even without a lock. The lock is saved in both stores before the
// screen is made, so it is there when the new screen starts. Without a navigation controller the
// lock is saved but no screen opens.
void UnlockVCModel::enterLockDetailInforViewControllerWith(const std::shared_ptr<MainDataModel>& lock) {
    event("040201");
    if (!lock) return;
    SaveUserDataHelp::sharedLockDataHelper()->saveModeInfo(*lock);
    SaveUserDataHelp::saveModel(*lock);
    const bool installer = SaveUserDataHelp::readUserText("installUser") == "2";
    auto screen = currentViewController();
    auto next =
        ScreenMakers::make(installer ? "TurnOverDoorDetailViewController" : "MainTabberViewController");
    if (auto nav = screen ? screen->navigationController() : nullptr; nav && next) nav->push(next, true);
}
