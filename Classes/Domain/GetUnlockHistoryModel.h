#pragma once
// A lock's unlock records between the lock, the phone and the server: the server's list of a lock's
// records, page by page; and the move of the records from the lock to the server: read over the link
// (page by page for lock type 1, asking 0x600B after each page) into the local record table, upload of
// the lock's local rows, and for a lock of type 16 the clear record that tells the lock which records
// it may drop (sent by the unlock follow-up chain).
//
// One upload carries at most 102 local rows of the lock, oldest first: the clear record of 1 + 10·n
// bytes must fit one 0x608F command. Its clear record names exactly those rows, only they are deleted
// once the server took them, and the rest wait for the next upload. The upload text is compact JSON
// made by the writer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/RecordModels.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Error.h"
#include "Protocol/BleCmdAck.h"

class GetUnlockHistoryModel : public BaseCMDVCModel {
  public:
    static constexpr const char* kOpenListURL = "%@lock/open_lock_his_list.do";
    static constexpr const char* kUploadURL = "%@lock/open_lock_his_upload.do";
    static constexpr const char* kClassName = "GetUnlockHistoryModel";
    static constexpr std::size_t kMaxUploadRows = 102;

    // The reply, unjudged, or the failure (a quiet one for a request cancelled or not sent).
    using RawFinish = std::function<void(service::Answer reply)>;
    // The page's records, or the judged failure (a NetWorkRemindResult, as service::refusal finds it).
    using ListFinish =
        std::function<void(platform::Result<std::vector<std::shared_ptr<UnlockHistoryModel>>> list)>;
    using ReadBlock = std::function<void(bool ok, int count)>;
    using RowsHandler = std::function<void(const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows)>;
    // Whether the server took the upload (false also when nothing was sent).
    using UploadHandler = std::function<void(bool uploaded)>;

    static std::shared_ptr<GetUnlockHistoryModel> create() {
        return std::shared_ptr<GetUnlockHistoryModel>(new GetUnlockHistoryModel);
    }

    // The lock's server record (its `Id` keys the local rows and the clear record) and its device (its
    // type decides the upload fields and the clear record).
    std::shared_ptr<MainDataModel> dataModel;
    BleDevicePtr locker;
    // Told when an upload has ended (the unlock chain and tests wait on it).
    UploadHandler uploadFinished;
    // The account the phone opened the lock for on this link just before the read, for a lock that
    // lists all it keeps in one reply (set by the unlock chain). The lock's records carry only the way,
    // the slot and the lock's time, never who opened: the lock lists them oldest first and adds an
    // opening last, and nothing opens it while the phone holds the link, so the read's last record,
    // when it is an application opening and the reply is not full, is this opening and is credited to
    // the account. Any other application opening read from a lock is credited to nobody. Only the
    // read's first page uses it.
    std::optional<std::string> openedFor;

    // --- the server's list ---
    // One page of the server's list: POST "%@lock/open_lock_his_list.do" with "access_token" (the
    // stored "token"), "lock_id", "search_time_start", "search_time_end" (milliseconds, passed on),
    // "current_page" and "page_size". Without a stored token nothing is sent and the block gets
    // a request error.
    void requestOpenListFromServersForLockID(const std::string& lockId, std::int64_t start, std::int64_t end,
                                             std::int32_t currentPage, std::int32_t pageSize,
                                             RawFinish finish);
    // The same page judged (op_type "0"): the records of "data"."rows", or the judged failure, an
    // unanswered request judged as one without a reply, a reply without readable rows as one that is
    // not JSON; the server's message is shown on a failure other than a failed request. Nothing once
    // the model has gone.
    void readOpenListFromServersForLockID(const std::string& lockId, std::int64_t start, std::int64_t end,
                                          std::int32_t currentPage, std::int32_t pageSize, ListFinish finish);
    // The "data" of a page: an object whose "rows" are a list, each with its moment ("op_time").
    static reply_field::Read pageData(const nlohmann::json& reply);
    // One local-style record per row: its time (op_time, milliseconds → seconds), way (op_way) and
    // slot (pwd_no); absent values stay unset.
    static std::vector<std::shared_ptr<UnlockHistoryModel>> parseDataToModel(const nlohmann::json& rows);

    // --- reading the lock ---
    // Finds and connects the lock, reads its records into the local table and ends with a message;
    // `finish` is called once.
    void findLockAndReadHistoryForIpString(const std::string& ipString, FinishHandle finish);
    void startReadHistory();
    // (ok, records read by this read so far); a missing or wrong 0x600B answer ends it with them.
    void sendReadHistoryCMDFinish(ReadBlock finish);
    // Records already stored for the lock (same way, slot and time) are not stored twice: a lock keeps
    // what it has not been told to clear and gives it again on the next read, and one still waiting for
    // its own account's upload stays that account's.
    void saveHistoryList(const std::vector<HistoryItem>& items);
    void setReadHistoryFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void setReadHistorySucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void disConnectionLockForFinishSetLockCustomPWActionSuccess(bool success, Ended finish);

    // --- uploading ---
    // Hands the lock's local rows the signed-in account uploads (oldest first) to the block, then
    // uploads them; other accounts' openings wait for their own sessions.
    void readOpenListFromSqlite(RowsHandler finish);
    // Uploads the first 102 of the rows.
    void uploadOpenHisList(const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows);
    // Compact JSON array text, one object per row.
    std::string getOpen_his_listInfoStringForModels(
        const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows) const;
    void saveCurrentClearUnlockHisCMDDataWithOpenHisList(
        const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows);
    // Count byte, then per row 0x2080, its time (32-bit) and 0 (32-bit), little-endian; none for an
    // empty list or more rows than one command holds.
    static std::optional<BleBytes> createClearUnlockHisCMDDataWithOpenHisList(
        const std::vector<std::shared_ptr<UnlockHistoryModel>>& rows);

  protected:
    GetUnlockHistoryModel() = default;

  private:
    std::optional<int> lockerType() const;
    void readPage(ReadBlock finish);
    void queryMore(ReadBlock finish);
    void endRead(bool success, const std::string& message, const std::string& debugMessage);

    int count_ = 0;
    bool connected_ = false;
};
using GetUnlockHistoryModelPtr = std::shared_ptr<GetUnlockHistoryModel>;
