/*
 * Reads a lock's unlock records over the Bluetooth link into the local table, and sends stored
 * rows to the server. A read finds the lock, connects, then loops over page requests, storing each
 * page as it comes, and closes through endRead, which reports, disconnects and calls the finish
 * handle. An upload sends one batch from the table and deletes it only after an accepted reply.
 * The two halves share just the table, so a failed upload leaves its rows for a later one.
 */
#include "Classes/Domain/GetUnlockHistoryModel.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Protocol/BleByteOrder.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleCodes.h"
#include "Utils/Base64.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

namespace {

constexpr const char* kReadAction = "获取并上传开锁记录";
// A type 1 lock is asked after each page whether more follow; any other type ends its read after
// one page.
constexpr int kLockTypeStepped = 1;
constexpr int kLockTypeSecure = 16;

std::string lockNoOf(const std::shared_ptr<MainDataModel>& lock) {
    return lock ? lock->lock_no.value_or("") : std::string();
}

UnlockHistoryDB historyTable() {
    UnlockHistoryDB db;
    db.createDataBase();
    return db;
}

// Oldest first; rows of the same second keep their table order.
std::vector<std::shared_ptr<UnlockHistoryModel>> oldestFirst(
    std::vector<std::shared_ptr<UnlockHistoryModel>> rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->unlockTime < b->unlockTime; });
    return rows;
}

}  // namespace

// The device set by the caller wins over the one on the link, so an upload can know the type with
// no lock connected. With neither, the empty result matches no type and the lock is treated as not
// type 16.
std::optional<int> GetUnlockHistoryModel::lockerType() const {
    if (locker) return locker->lockType;
    if (currentLock()) return currentLock()->lockType;
    return std::nullopt;
}

void GetUnlockHistoryModel::findLockAndReadHistoryForIpString(const std::string& ipString,
                                                              FinishHandle finish) {
    beginOperation();
    // Cleared for a repeated read on the same model: with a leftover true, startReadHistory would
    // ignore the new connection.
    connected_ = false;
    finishHandle = std::move(finish);
    if (currentViewController()) showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(kReadAction, lockNoOf(dataModel));
    count_ = 0;
    auto weak = weakAs<GetUnlockHistoryModel>();
    findLockForIpString(ipString, false, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->currentLock()) return self->setReadHistoryFailWithMessage("未发现设备");
        self->startReadHistory();
    });
}

// The connection block may run more than once. connected_ lets only its first success start a
// read, as a second start would reset the count under the first.
void GetUnlockHistoryModel::startReadHistory() {
    auto weak = weakAs<GetUnlockHistoryModel>();
    connectLock(currentLock(), [weak](platform::Status connected) {
        auto self = weak.lock();
        // A link lost later reports here again; the read's own sends see it.
        if (!self || self->endClaimed() || self->connected_) return;
        if (!connected) {
            const auto error = platform::reasonOf(connected);
            DDLoggerHelper::logForConnectError(error, kReadAction, "");
            return self->setReadHistoryFailWithMessage(connectFailureMessage(error));
        }
        self->connected_ = true;
        if (self->currentLock()) initializeBleCmdHelperForLockIp(self->currentLock()->ipString);
        self->sendReadHistoryCMDFinish([weak](bool readOk, int count) {
            auto self = weak.lock();
            if (!self) return;
            if (!readOk) return self->setReadHistoryFailWithMessage("获取开门记录失败");
            // The count covers what the lock gave, including records already in the table, so the
            // message may name more than were newly stored.
            if (count < 1) return self->setReadHistorySucessWithMessage("暂无更多开门记录");
            self->setReadHistorySucessWithMessage("获取记录" + std::to_string(count) + "条");
        });
    });
}

// Resets the count here and not in readPage, which runs again for each further page and adds to
// it.
void GetUnlockHistoryModel::sendReadHistoryCMDFinish(ReadBlock finish) {
    count_ = 0;
    readPage(std::move(finish));
}

// A failed send ends the whole read at once and does not call the block. A wrong reply type or a
// non-zero status reaches the block as a failure with 0, but pages stored before it stay in the
// table.
void GetUnlockHistoryModel::readPage(ReadBlock finish) {
    auto weak = weakAs<GetUnlockHistoryModel>();
    BleCmdHelper::sendGetHistoryCmd(
        std::nullopt, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& reply) {
            DDLoggerHelper::logForSendCMDError(reply.error(), "获取开门记录失败-发送指令失败", "获取开门记录密码");
            auto self = weak.lock();
            if (!self) return;
            if (!reply) return self->setReadHistoryFailWithMessage("获取开门记录失败", "发送指令失败");
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            if (!ack || ack->cmdType() != kBleReplyGetHistory) return finish(false, 0);
            auto history = std::dynamic_pointer_cast<BleHistoryAck>(ack->handleResponseCMD());
            if (!history || history->status() != 0) return finish(false, 0);
            // An empty page is a normal end, not a failure: after pages of 20 and 5 records it
            // reports 25, as a first page 0.
            if (history->historyCount() < 1) return finish(true, self->count_);
            self->saveHistoryList(history->historyItems());
            self->count_ += history->historyCount();
            auto device = self->currentLock();
            if (device && device->lockType == kLockTypeStepped) return self->queryMore(finish);
            finish(true, self->count_);
        });
}

// Decides between two pages of a type 1 lock. Status 6 resets the upload power date and reads on,
// 2 resets it and ends, 4 only reads on, and any other value ends the read as a success.
void GetUnlockHistoryModel::queryMore(ReadBlock finish) {
    auto weak = weakAs<GetUnlockHistoryModel>();
    BleCmdHelper::sendQueryHistoryCmd(
        std::nullopt, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& reply) {
            auto self = weak.lock();
            if (!self) return;
            // A missing or wrong answer ends the read with what it has read so far.
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            if (!ack || ack->cmdType() != kBleReplyQueryHistory) return finish(true, self->count_);
            const auto status = ack->status();
            if (status == 2 || status == 6) {
                if (auto device = self->currentLock())
                    MorvaneUploadPowerHelper::sharedInstance()->resetUploadPowerDateForIpString(
                        device->ipString);
            }
            if (status == 4 || status == 6) return self->readPage(finish);
            finish(true, self->count_);
        });
}

void GetUnlockHistoryModel::saveHistoryList(const std::vector<HistoryItem>& items) {
    // Taken out before the early return, so the opener serves this page or none: a second page
    // finds it empty and credits nobody.
    const auto opener = std::exchange(openedFor, std::nullopt);
    if (!dataModel || !dataModel->Id) return;
    auto db = historyTable();
    // An application opening has no slot: the lock gives 0, the phone's own row keeps the unset 255.
    const auto event = [](const UnlockHistoryModel& row) {
        // The lock's (0, 0, t) and the phone's (0, 255, t) both become (0, 0, t) and count as one
        // opening. Other ways keep their slot, so two slots used in the same second stay two
        // records.
        return std::tuple<int, int, std::int64_t>(row.unlockerType, row.unlockerType == 0 ? 0 : row.lockerPos,
                                                  row.unlockTime);
    };
    // Starts with the table's events and takes in those of this page, so a record repeated within
    // one reply is stored once.
    std::set<std::tuple<int, int, std::int64_t>> stored;
    for (const auto& row : db.getAllUnlockHistoryFor(*dataModel->Id)) stored.insert(event(*row));
    // A full reply may have left the newest records on the lock.
    const bool whole = items.size() < kBleMaxHistoryEntries;
    bool waiting = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        UnlockHistoryModel row;
        row.lockerId = dataModel->Id;
        row.unlockerType = item.unlockerType;
        row.lockerPos = static_cast<std::int16_t>(item.lockerPos);
        row.unlockTime = static_cast<std::uint32_t>(item.unlockTime);
        if (row.unlockerType == 0 && whole && i + 1 == items.size()) row.userId = opener;
        if (!stored.insert(event(row)).second) continue;
        // The insert stands first so that it runs for each new record even after one has failed;
        // with the operands swapped, the first failure would skip the rest. One alert then covers
        // the page.
        waiting = !db.insertUnlockHistoryModel(row) || waiting;
    }
    if (waiting) ScreenServices::shared().showStandardAlert(UnlockHistoryDB::kNotStored);
}

void GetUnlockHistoryModel::setReadHistoryFailWithMessage(const std::string& message,
                                                          const std::string& debugMessage) {
    endRead(false, message, debugMessage);
}

void GetUnlockHistoryModel::setReadHistorySucessWithMessage(const std::string& message,
                                                            const std::string& debugMessage) {
    endRead(true, message, debugMessage);
}

// Success and failure both end here, and claimEnd stops a second ending, so a late reply cannot
// show another message or disconnect again.
void GetUnlockHistoryModel::endRead(bool success, const std::string& message,
                                    const std::string& debugMessage) {
    if (!claimEnd()) return;
    hidHUD();
    const auto shown = getMessage(message, debugMessage);
    auto screen = currentViewController();
    if (shown.empty() || !screen)
        return disConnectionLockForFinishSetLockCustomPWActionSuccess(success, nullptr);
    auto weak = weakAs<GetUnlockHistoryModel>();
    ScreenServices::shared().showDialog(shown, screen, [weak, success] {
        if (auto self = weak.lock())
            self->disConnectionLockForFinishSetLockCustomPWActionSuccess(success, nullptr);
    });
}

// The finish handle runs after the disconnect has ended and gets the read's own result, not the
// disconnect's. The optional block hears the disconnect's result first, even when the model has
// gone.
void GetUnlockHistoryModel::disConnectionLockForFinishSetLockCustomPWActionSuccess(bool success,
                                                                                   Ended finish) {
    auto weak = weakAs<GetUnlockHistoryModel>();
    disConnectionLockForActionSuccess(success, [weak, success, finish](platform::Result<bool> ended) {
        if (finish) finish(std::move(ended));
        if (auto self = weak.lock()) self->callFinishHandle(success, nullptr);
    });
}

// Without a lock id the list is empty, yet both steps still run: the block gets the empty list and
// the upload reports false, so a waiting caller hears an end. The block sees all rows found, not
// just the batch that is sent.
void GetUnlockHistoryModel::readOpenListFromSqlite(RowsHandler finish) {
    std::vector<std::shared_ptr<UnlockHistoryModel>> rows;
    if (dataModel && dataModel->Id)
        rows = oldestFirst(historyTable().getUnlockHistoryToUploadFor(
            *dataModel->Id, SaveUserDataHelp::readUserText("userId")));
    if (finish) finish(rows);
    uploadOpenHisList(rows);
}

std::string GetUnlockHistoryModel::getOpen_his_listInfoStringForModels(
    const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows) const {
    const bool secure = lockerType() == kLockTypeSecure;
    json list = json::array();
    for (const auto& row : rows) {
        json item = {{"lock_id", row->lockerId.value_or("")},
                     {"op_time", row->unlockTime * 1000},
                     {"op_way", row->unlockerType}};
        // An application opening is sent without pwd_no, except for a type 16 lock, where each row
        // carries it.
        if (row->unlockerType != 0 || secure) item["pwd_no"] = row->lockerPos;
        if (const auto opener = row->openerId()) item["open_user_id"] = *opener;
        list.push_back(std::move(item));
    }
    return list.dump();
}

void GetUnlockHistoryModel::uploadOpenHisList(const std::vector<std::shared_ptr<UnlockHistoryModel>>& all) {
    auto done = [weak = weakAs<GetUnlockHistoryModel>()](bool ok) {
        auto self = weak.lock();
        if (self && self->uploadFinished) self->uploadFinished(ok);
    };
    const auto token = SaveUserDataHelp::storedToken();
    if (all.empty() || !token) return done(false);
    // The cap takes from the front and nothing is sorted here, so the caller's order matters: of
    // 250 rows, 102 go now and 148 wait.
    std::vector<std::shared_ptr<UnlockHistoryModel>> rows(
        all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kMaxUploadRows)));
    const auto url = serviceURL(kUploadURL);
    // What the accepted upload changes is fixed now, so it holds even when the model has gone.
    std::optional<HFUnlockHisClearModel> clear;
    // Built from the capped rows, the same ones that are sent and deleted; the full list of 250
    // would give no clear record at all.
    if (lockerType() == kLockTypeSecure && dataModel && dataModel->Id) {
        if (auto bytes = createClearUnlockHisCMDDataWithOpenHisList(rows)) {
            clear.emplace();
            clear->lock_id = dataModel->Id;
            clear->base64DataString = base64Encode(platform::Bytes(bytes->begin(), bytes->end()));
        }
    }
    // Deletion goes by these ids and not by lock, so records stored while the request is under way
    // stay in the table.
    std::vector<std::int32_t> ids;
    for (const auto& row : rows) ids.push_back(row->Id);
    auto weak = weakAs<GetUnlockHistoryModel>();
    service::send(
        *this, url, {{"access_token", *token}, {"open_his", getOpen_his_listInfoStringForModels(rows)}},
        [weak, clear, ids, done](service::Answer reply) {
            const auto judged = service::refusal(reply);
            if (judged->isSuccess()) {
                // The clear record is written before the rows are deleted: a stop in between
                // leaves the rows to be sent again, instead of losing the list of what the lock
                // may drop.
                if (clear) {
                    HFUnlockHisClearModelDB db;
                    db.createDataBase();
                    db.updateModelInfoWithEntity(*clear);
                }
                historyTable().deleteUnlockHistoryForIds(ids);
            }
            auto self = weak.lock();
            auto screen =
                self ? std::dynamic_pointer_cast<BaseViewController>(self->currentViewController()) : nullptr;
            auto message = server_reply::messageToShow(*judged);
            if (screen && message)
                ScreenServices::shared().showTitledAlert("温馨提示", *message, {"确定"}, screen);
            done(judged->isSuccess());
        });
}

// Writes the clear record on its own, with no request and no deletion. The caller must pass only
// rows the server already has, since the record tells the lock it may drop them.
void GetUnlockHistoryModel::saveCurrentClearUnlockHisCMDDataWithOpenHisList(
    const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows) {
    if (lockerType() != kLockTypeSecure || !dataModel || !dataModel->Id) return;
    auto bytes = createClearUnlockHisCMDDataWithOpenHisList(rows);
    if (!bytes) return;
    HFUnlockHisClearModel record;
    record.lock_id = dataModel->Id;
    record.base64DataString = base64Encode(platform::Bytes(bytes->begin(), bytes->end()));
    HFUnlockHisClearModelDB db;
    db.createDataBase();
    db.updateModelInfoWithEntity(record);
}

// One row at time 0x01020304 gives 01, 80 20, 04 03 02 01, 00 00 00 00, 11 bytes in all; a full
// batch of 102 gives 1021. Too many rows give nothing, not a shortened list, so callers must cap
// first.
std::optional<BleBytes> GetUnlockHistoryModel::createClearUnlockHisCMDDataWithOpenHisList(
    const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows) {
    if (rows.empty() || rows.size() > kMaxUploadRows) return std::nullopt;
    BleBytes bytes = {static_cast<std::uint8_t>(rows.size())};
    for (const auto& row : rows) {
        ble_bytes::append16(bytes, kBleNamedRecordMarker);
        ble_bytes::append32(bytes, static_cast<std::uint32_t>(row->unlockTime));
        ble_bytes::append32(bytes, 0);
    }
    return bytes;
}
