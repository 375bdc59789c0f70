/*
 * Enrols a door card as one chain of callbacks: find and connect the lock, send the add command,
 * poll until a card is read, register it on the server, then tell the lock the result. The add
 * command is fetched beforehand by a separate request and handed to addCardForLockData. Steps
 * share the lock, its device and the card number through members that each run resets at its
 * start. Failures can come from several callbacks at once, so every end passes through endRun,
 * which lets only the first one count. Callbacks hold the model weakly and stop quietly when it is
 * gone.
 */
#include "Classes/ViewControllers/Passwords/HFAddDoorCardVCModel.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/HFMemberDetailVCModel.h"
#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/RunLoop.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

constexpr const char* kAction = "添加门卡";
constexpr const char* kAddFailed = "添加门卡失败";
constexpr const char* kNotFound = "未发现设备";
constexpr const char* kConnectFailed = "连接设备失败";
constexpr const char* kFindFailedAction = "添加门卡失败-门锁搜索失败";
// 0x2015 step status: the card read, the lock still waiting, the card enrolled already.
constexpr std::uint32_t kCardRead = 0, kCardEnrolledAlready = 2;

// A null lock and a lock without a number both give "", so callers need no check of their own.
std::string addressOf(const std::shared_ptr<HFUserLockerModel>& lock) {
    return lock ? lock->lock_no.value_or("") : std::string();
}

platform::ErrorPtr replyError(int code) {
    return platform::makeError(code, BleCmdHelper::kReplyErrorDomain);
}

// The server call takes its numbers as text: 305419896 becomes "305419896". A missing or
// non-numeric value gives none, which requestForAddCardWithLock_id then refuses. Reading through
// 64 signed bits keeps the full unsigned 32-bit range positive.
std::optional<std::string> decimal(const json& card, const char* key) {
    if (!card.contains(key) || !card[key].is_number()) return std::nullopt;
    return std::to_string(card[key].get<std::int64_t>());
}

}  // namespace

// --- Server work

void HFAddDoorCardVCModel::requesetForAddCardCmdFor(const std::shared_ptr<HFUserLockerModel>& lock,
                                                    CommandHandler finish) {
    // Without a screen of its own the command request shows nothing: the screen shows the failure.
    mainModel_ = MainModel::create();
    // The model is held in a member, so it outlives this call while the request runs; a second
    // call replaces it. The lock is captured by the callback because its raw pointer is used again
    // when the reply is parsed.
    mainModel_->gainKeyCmdForLockId(
        lock && lock->Id ? *lock->Id : std::string(), MainModel::kAddCard,
        [lock, finish = std::move(finish)](platform::Result<json> reply) {
            if (!finish) return;
            if (!reply) return finish(reply.error());
            // A reply that arrives but holds no usable command is turned into an error of its own,
            // so `finish` gets either a command or a reason.
            if (auto command = MainModel::parseKeyCMDModelForLock(lock.get(), *reply)) return finish(command);
            finish(platform::makeError(0, kNoCommandDomain));
        });
}

void HFAddDoorCardVCModel::requestCardsOf(const std::shared_ptr<HFUserLockerModel>& lock,
                                          CardsHandler finish) {
    const auto url = serviceURL(kCardsPath);
    // A missing token or lock id is sent as "", so it is the server's answer that decides what
    // `finish` receives.
    const json params = {{"access_token", SaveUserDataHelp::storedToken().value_or("")},
                         {"lock_id", lock && lock->Id ? *lock->Id : std::string()}};
    service::send(*this, url, params, [url, finish = std::move(finish)](service::Answer reply) {
        if (!finish) return;
        auto rows =
            reply_field::read(url, reply, [](const json& body) { return reply_field::dataList(body); });
        // Errors go to `finish` unchanged; only a readable list is turned into card models.
        if (!rows) return finish(rows.error());
        finish(HFCardDataModel::modelListWithArray(*rows));
    });
}

void HFAddDoorCardVCModel::requestForCardOptation(const std::string& code, const json& params,
                                                  DataHandler finish) {
    auto weak = weakAs<HFAddDoorCardVCModel>();
    // A run that has ended (in `finish`, or before) has shown its own failure.
    HFMemberDetailVCModel::postCardOperation(*this, code, params, std::move(finish), [weak] {
        auto self = weak.lock();
        return self && !self->endClaimed();
    });
}

void HFAddDoorCardVCModel::requestForAddCardWithLock_id(const std::optional<std::string>& lock_id,
                                                        const std::optional<std::string>& key,
                                                        const std::optional<std::string>& pwd_no,
                                                        const std::optional<std::string>& remark_name,
                                                        const std::optional<std::string>& valid_time_start,
                                                        const std::optional<std::string>& valid_time_end,
                                                        DataHandler finish) {
    // All six values are dereferenced below, so one missing value ends the call here, with a
    // failure and without a request. An empty string counts as present.
    if (!lock_id || !key || !pwd_no || !remark_name || !valid_time_start || !valid_time_end) {
        if (finish) finish(platform::Failure{platform::makeError(kMissingValueCode, kMissingValueDomain)});
        return;
    }
    requestForCardOptation(kAddCardOpType,
                           {{"lock_id", *lock_id},
                            {"key", *key},
                            {"pwd_no", *pwd_no},
                            {"remark_name", *remark_name},
                            {"valid_time_start", *valid_time_start},
                            {"valid_time_end", *valid_time_end}},
                           std::move(finish));
}

// --- The run

void HFAddDoorCardVCModel::addCardForLockData(const std::shared_ptr<HFUserLockerModel>& lock,
                                              const std::shared_ptr<KeyCMDModel>& command,
                                              const std::string& cardName, FinishHandle finish) {
    // No run has begun yet, so the failure goes straight to the given `finish` and not through
    // endRun, which would act on the state of an earlier run.
    if (!lock) {
        if (finish) finish(false, nullptr);
        return;
    }
    beginOperation();
    lockerModel = lock;
    // Cleared so that neither the device nor the card number of an earlier run can be taken for
    // this one's.
    lockDevice_.reset();
    cardRead_.reset();
    finishHandle = std::move(finish);
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(kAction, addressOf(lock));
    auto weak = weakAs<HFAddDoorCardVCModel>();
    findLockForIpString(addressOf(lock), false, [weak, command, cardName] {
        auto self = weak.lock();
        // foundLock has already ended the run when it returns false, so leaving is enough.
        if (!self || !self->foundLock()) return;
        // Kept apart from currentLock(), which may be empty after a lost link; the later steps
        // then reconnect with this copy.
        self->lockDevice_ = self->currentLock();
        // Only the first report counts: a link lost later is the polling's to mend.
        auto reported = std::make_shared<bool>(false);
        self->connectLock(
            self->currentLock(), [weak, command, cardName, reported](platform::Status connected) {
                auto self = weak.lock();
                if (!self || *reported || self->endClaimed()) return;
                *reported = true;
                if (!connected) return self->addCardFailWithMessage(kConnectFailed);
                self->sendAddCardCmdWith(command, [weak, cardName](platform::Status added) {
                    auto self = weak.lock();
                    if (!self) return;
                    // When the command step has ended the run with a more exact reason, this
                    // second failure is dropped by endRun.
                    if (!added) return self->addCardFailWithMessage("通知门锁添加门卡失败");
                    self->sendQueryAddCardStartTime(
                        platform::RunLoop::main().nowSeconds(),
                        [weak, cardName](platform::Result<json> card) {
                            auto self = weak.lock();
                            if (!self) return;
                            // The polling error carries its message in the domain, which is why
                            // the domain is shown as text.
                            if (!card) return self->addCardFailWithMessage(card.error()->domain);
                            self->uploadCardInfo(*card, cardName);
                        });
                });
            });
    });
}

void HFAddDoorCardVCModel::sendAddCardCmdWith(const std::shared_ptr<KeyCMDModel>& command,
                                              Done finish) {
    auto bytes = getActionCommandDataFor(command);
    // Ends the run directly and without calling `finish`: the caller's completion would only
    // report a second failure.
    if (!bytes) return addCardFailWithMessage(kAddFailed, "添加门卡指令无法解码");
    // Prepared with the current lock's number before the command is sent, as sendAddCardResult
    // does again before its own commands.
    initializeBleCmdHelperForLockIp(addressOf(lockerModel));
    auto weak = weakAs<HFAddDoorCardVCModel>();
    BleCmdHelper::sendResetCmd(
        *bytes, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& reply) {
            DDLoggerHelper::logForSendCMDError(reply.error(), "添加门卡失败-发送指令失败", kAction);
            platform::ErrorPtr failure = reply.error();
            // The lock's own reason for refusing, which the user can act on.
            const char* reason = nullptr;
            if (reply) {
                // Success needs a readable reply of the expected type with status 0; only then
                // does `failure` stay null. A status other than 0 is always a failure, but only
                // two of them also have a text of their own.
                auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
                if (!ack) {
                    failure = replyError(BleCmdHelper::kReplyIncompleteCode);
                } else if (ack->cmdType() != kBleReplyAddCard) {
                    failure = replyError(BleCmdHelper::kReplyWrongCode);
                } else if (ack->status() != 0) {
                    failure = replyError(BleCmdHelper::kReplyIncompleteCode);
                    if (ack->status() == kBleStatusCardNoPermission) reason = "添加门卡失败，无添加权限";
                    if (ack->status() == kBleStatusCardStoreFull) reason = "添加门卡失败，门卡添加已满";
                }
            }
            auto self = weak.lock();
            // A reason ends the run before the completion, whose failure would end it with the
            // generic text; the completion then finds the run over.
            if (reason && self) self->addCardFailWithMessage(reason);
            // A null error becomes a success here, and the chain goes on to polling.
            if (finish) finish(platform::statusOf(failure));
            // Within a run the completion has ended it already: this report then changes nothing.
            if (failure && self) self->addCardFailWithMessage(kAddFailed);
        });
}

// One round of the wait for a card: reconnect, ask once, then hand on the card, end the run or
// plan the next round. `finish` is called only for a read card or the time limit. A card enrolled
// already and missing Bluetooth end the run directly, so code placed in `finish` does not see
// those ends.
void HFAddDoorCardVCModel::sendQueryAddCardStartTime(double startSeconds, CardHandler finish) {
    // Checked before each query, so a query already sent may still deliver its card slightly after
    // the limit.
    if (platform::RunLoop::main().nowSeconds() - startSeconds > kPollLimit) {
        if (finish) finish(platform::Failure{platform::makeError(kTimeOutCode, kTimeOutDomain)});
        return;
    }
    auto weak = weakAs<HFAddDoorCardVCModel>();
    // Reconnects a lock that was lost (the base forgets it); the query tells whether that worked.
    // Sent once per poll.
    auto sent = std::make_shared<bool>(false);
    connectLock(currentLock() ? currentLock() : lockDevice_, [weak, startSeconds, finish,
                                                              sent](platform::Status connected) {
        auto self = weak.lock();
        if (*sent || !self) return;
        *sent = true;
        // Without Bluetooth no poll reaches the lock: the run ends as a failed connection does, after
        // the one alert the link showed.
        if (BleServiceUtil::isStateError(connected.error()))
            return self->addCardFailWithMessage(kConnectFailed);
        BleCmdHelper::sendQueryOpLockCardCmd(
            std::nullopt, BleService::sharedInstance(),
            [weak, startSeconds, finish](const platform::Result<BleBytes>& reply) {
                auto self = weak.lock();
                if (!self) return;
                auto parsed = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
                // The cast gives null for a lost reply as well as for one of another kind, so the
                // test below handles both.
                auto ack = std::dynamic_pointer_cast<BleQueryCardOpertaionAck>(
                    parsed ? parsed->handleResponseCMD() : nullptr);
                // A lost, foreign or incomplete answer is no failure by itself: the lock is asked
                // again until the time limit ends the wait.
                if (!ack || ack->cmdType() != kBleReplyQueryOpLockCard || ack->status() != 0 ||
                    !ack->step_status())
                    return self->pollAgain(startSeconds, finish);
                if (*ack->step_status() == kCardEnrolledAlready)
                    return self->addCardFailWithMessage("门卡已被添加过！");
                // A card read but reported without one of its values is polled for again.
                if (*ack->step_status() != kCardRead || !ack->card_num() || !ack->start_time() ||
                    !ack->end_time() || !ack->pwd_no())
                    return self->pollAgain(startSeconds, finish);
                if (finish)
                    finish(json{{"step_status", *ack->step_status()},
                                {"card_num", *ack->card_num()},
                                {"start_time", *ack->start_time()},
                                {"end_time", *ack->end_time()},
                                {"pwd_no", *ack->pwd_no()}});
            });
    });
}

// The next round is started from the run loop after a pause, so rounds do not nest on the stack.
// The start time goes along unchanged, and a model that has been released simply stops polling.
void HFAddDoorCardVCModel::pollAgain(double startSeconds, CardHandler finish) {
    auto weak = weakAs<HFAddDoorCardVCModel>();
    platform::RunLoop::main().postAfter(kPollInterval, [weak, startSeconds, finish = std::move(finish)] {
        if (auto self = weak.lock()) self->sendQueryAddCardStartTime(startSeconds, finish);
    });
}

// Registers the card before the lock hears the result, because the server's answer brings the
// device_id by which the card can be withdrawn if the lock refuses it.
void HFAddDoorCardVCModel::uploadCardInfo(const json& card, const std::string& cardName) {
    cardRead_.reset();
    // Remembered to recognise this card if the lock's answer is lost later. Without a number it
    // stays empty, and askLockAfterLostResult then finds no match and does not repeat the result.
    if (card.contains("card_num") && card["card_num"].is_number_unsigned())
        cardRead_ = card["card_num"].get<std::uint32_t>();
    auto weak = weakAs<HFAddDoorCardVCModel>();
    requestForAddCardWithLock_id(lockerModel ? lockerModel->Id : std::nullopt, decimal(card, "card_num"),
                                 decimal(card, "pwd_no"), cardName, decimal(card, "start_time"),
                                 decimal(card, "end_time"),
                                 [weak](platform::Result<json> data) {
                                     auto self = weak.lock();
                                     if (!self) return;
                                     if (!data) return self->addCardFailWithMessage("上传门卡信息失败");
                                     // Nothing was registered that the lock could be told about.
                                     if (!data->is_object() || !data->contains("device_id"))
                                         return self->addCardFailWithMessage(kAddFailed);
                                     // The id may come as text or as a number. dump() turns 1234
                                     // into "1234", but would put quotes around a text, so text is
                                     // read directly.
                                     const auto& id = (*data)["device_id"];
                                     const auto deviceId = id.is_string() ? id.get<std::string>() : id.dump();
                                     // The status can be ignored: tellResult and
                                     // askLockAfterLostResult call this completion only when the
                                     // lock has taken the result, and their failures end the run
                                     // themselves.
                                     self->sendAddCardResult(0, deviceId, [weak](platform::Status) {
                                         if (auto self = weak.lock()) self->addCardSucessWithMessage("");
                                     });
                                 });
}

// Searches for the lock again and does not rely on the link from the polling, since the server
// request lies in between.
void HFAddDoorCardVCModel::sendAddCardResult(std::uint32_t status, const std::string& device_id,
                                             Done finish) {
    showHUD();
    const auto address = addressOf(lockerModel);
    DDLoggerHelper::logForActionStartWithMainActionMessage("通知门锁添加门卡状态", address);
    initializeBleCmdHelperForLockIp(address);
    auto weak = weakAs<HFAddDoorCardVCModel>();
    findLockForIpString(address, false, [weak, status, device_id, finish] {
        auto self = weak.lock();
        // Not found: the lock may hold the card already, so the registration stays.
        if (!self || !self->foundLock()) return;
        self->lockDevice_ = self->currentLock();
        self->tellResult(status, device_id, false, finish);
    });
}

// Tells the lock the result and sorts its answer three ways: accepted calls `finish`, refused
// withdraws the registration, and silence or a foreign reply leads to a query. `again` marks the
// second telling, so the result is sent at most twice.
void HFAddDoorCardVCModel::tellResult(std::uint32_t status, const std::string& device_id, bool again,
                                      Done finish) {
    auto weak = weakAs<HFAddDoorCardVCModel>();
    auto sent = std::make_shared<bool>(false);
    // The connection status is ignored, because the reply to the command shows whether the lock
    // was reached. The callback may be called more than once, and `sent` keeps it to one command.
    connectLock(currentLock() ? currentLock() : lockDevice_, [weak, status, device_id, again, finish, sent](
                                                                 platform::Status) {
        if (*sent || !weak.lock()) return;
        *sent = true;
        BleCmdHelper::sendSetOpCardResultCmd(
            std::nullopt, status, BleService::sharedInstance(),
            [weak, status, device_id, again, finish](const platform::Result<BleBytes>& reply) {
                auto self = weak.lock();
                if (!self) return;
                auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
                if (ack && ack->cmdType() == kBleReplySetOpCardResult && ack->status() == 0) {
                    if (finish) finish({});
                    return;
                }
                // The lock answered the result and refused it: it keeps no card.
                if (ack && ack->cmdType() == kBleReplySetOpCardResult) return self->withdraw(device_id);
                self->askLockAfterLostResult(status, device_id, again, finish);
            });
    });
}

// Silence does not show whether the lock took the result or never received it, so its enrolment
// state is asked for. The order of the tests matters: an unreadable answer is ruled out first,
// then a finished enrolment counts as success, and only then is a repeat considered.
void HFAddDoorCardVCModel::askLockAfterLostResult(std::uint32_t status, const std::string& device_id,
                                                  bool again, Done finish) {
    DDLoggerHelper::logForSendCMDError(nullptr, "添加门卡-门锁未应答添加结果", "查询门锁");
    auto weak = weakAs<HFAddDoorCardVCModel>();
    auto sent = std::make_shared<bool>(false);
    connectLock(currentLock() ? currentLock() : lockDevice_, [weak, status, device_id, again, finish, sent](
                                                                 platform::Status) {
        if (*sent || !weak.lock()) return;
        *sent = true;
        BleCmdHelper::sendQueryOpLockCardCmd(
            std::nullopt, BleService::sharedInstance(),
            [weak, status, device_id, again, finish](const platform::Result<BleBytes>& reply) {
                auto self = weak.lock();
                if (!self) return;
                auto parsed = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
                auto ack = std::dynamic_pointer_cast<BleQueryCardOpertaionAck>(
                    parsed ? parsed->handleResponseCMD() : nullptr);
                // Unknown: the registration stays, so that a card the lock may hold stays listed.
                if (!ack || ack->cmdType() != kBleReplyQueryOpLockCard)
                    return self->addCardFailWithMessage(kAddFailed);
                // No enrolment under way any more: the lock took the result and holds the card.
                if (ack->status() != 0 ||
                    (ack->step_status() && *ack->step_status() == kCardEnrolledAlready)) {
                    if (finish) finish({});
                    return;
                }
                // Still waiting for the result of the card this run registered: told once more.
                const bool waitsForThisCard = ack->step_status() && *ack->step_status() == kCardRead &&
                                              ack->card_num() && ack->card_num() == self->cardRead_;
                // If this run registered card 305419896 and the lock still reports that number as
                // read, the result is sent once more. Another number, a lock still waiting for a
                // card, or a second lost answer ends the run as failed.
                if (waitsForThisCard && !again) return self->tellResult(status, device_id, true, finish);
                self->addCardFailWithMessage(kAddFailed);
            });
    });
}

// Used when the lock has refused the result: the registration is deleted so that the server does
// not list a card the lock does not hold. The run fails even if the deletion succeeds.
void HFAddDoorCardVCModel::withdraw(const std::string& device_id) {
    // A model of its own, without a screen: the withdrawal shows nothing, and the run fails once its
    // answer has come, whatever it is.
    auto withdrawal = HFMemberDetailVCModel::create();
    auto weak = weakAs<HFAddDoorCardVCModel>();
    // The request's callback keeps the withdrawing model until its answer.
    withdrawal->requestForDeleteCardSucessWithDevice_id(device_id,
                                                        [weak, withdrawal](service::Answer) {
                                                            if (auto self = weak.lock())
                                                                self->addCardFailWithMessage(kAddFailed);
                                                        });
}

// Tests and ends in one: on false the run is already over and the failure logged, so callers must
// just return.
bool HFAddDoorCardVCModel::foundLock() {
    if (currentLock()) return true;
    addCardFailWithMessage(kNotFound);
    DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"), kFindFailedAction, "");
    return false;
}

// --- Ends

void HFAddDoorCardVCModel::addCardSucessWithMessage(const std::string& message,
                                                    const std::string& debugMessage) {
    endRun(true, getMessage(message, debugMessage));
}

void HFAddDoorCardVCModel::addCardFailWithMessage(const std::string& message,
                                                  const std::string& debugMessage) {
    endRun(false, getMessage(message, debugMessage));
}

// Later callbacks often report an end again, and only the first gets past claimEnd. When the
// lock's card store is full, the exact reason arrives first; the completion and the general
// failure after it both return here, so the user sees one dialog.
void HFAddDoorCardVCModel::endRun(bool success, const std::string& message) {
    if (!claimEnd()) return;
    hidHUD();
    // Read before disconnecting, so that the dialog still has its screen whatever ending the
    // connection changes in the model.
    auto screen = currentViewController();
    disConnectionLockForFinishAddCardActionSuccess(success, nullptr);
    if (!message.empty() && screen) ScreenServices::shared().showDialog(message, screen);
}
