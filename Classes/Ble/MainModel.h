#pragma once
// The server's lock commands for a lock (open the door, add a card, renew the lock's secret) and the
// older main screen's lock list. A command reply becomes a KeyCMDModel cached in KeyCmdDB for two
// hours; a refreshed older list (page 0) empties the older list table and the command cache.
// A model without a screen registers no URL and shows nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/CommandModels.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"

class MainModel : public BaseVCModel {
  public:
    // The reply when the judged code is 1000, else the judged failure.
    using CommandHandler = std::function<void(platform::Result<nlohmann::json> reply)>;
    // The reply's "data"."rows", or the failure: judged, a reply without readable rows as one that is
    // not JSON, or quiet when nobody answered (cancelled, or the list's URL already in flight with
    // other fields).
    using RowsHandler = std::function<void(platform::Result<nlohmann::json> rows)>;

    static constexpr const char* kCommandURL = "%@command/get_command.do";
    static constexpr const char* kOlderListURL = "%@blm/lock/list.do";
    // Command operation types.
    static constexpr const char* kOpenDoor = "1";
    static constexpr const char* kAddCard = "2";
    static constexpr const char* kResetSecret = "0";

    static std::shared_ptr<MainModel> create() { return std::shared_ptr<MainModel>(new MainModel); }

    // Without a lock id the block gets the failure "参数不全" and nothing is sent. The access window and
    // user id go along when stored; the server decides the command's window from its own records.
    void gainKeyCmdForLockId(const std::string& lockId, const std::string& opType, CommandHandler finish);
    // None without a lock, a reply or "data"."command_val".
    static std::shared_ptr<KeyCMDModel> parseKeyCMDModelForLock(const MainDataModel* lock,
                                                                const nlohmann::json& reply);
    static void saveKeyCmd(const std::shared_ptr<KeyCMDModel>& command);
    // The lock's cached command while valid.
    static std::shared_ptr<KeyCMDModel> getKeyCommandFromDBWithKey(const MainDataModel& lock);

    // One page of the older list; the fields are sent as given. A failed request shows "网络请求出错了"
    // over the model's screen; a quiet one says nothing.
    void gainLockListMassageWithDic(const nlohmann::json& params, RowsHandler finish);
    // Every row as a lock record, each stored in the older list table, in order.
    static std::vector<std::shared_ptr<MainDataModel>> parsegainLockListMassageWithData(
        const nlohmann::json& rows);

    // Opens the older unlock screen for the lock through the lock opener, after the event "040101" and
    // storing the lock's record. Without an opener the lock is stored and nothing opens.
    void tableViewSelected(const std::shared_ptr<MainDataModel>& lock);
    // The screen that owns the model opens the unlock screen: the lock link knows no screens.
    using LockOpener = std::function<void(const std::shared_ptr<MainDataModel>& lock)>;
    void setLockOpener(LockOpener opener) { lockOpener_ = std::move(opener); }

  private:
    MainModel() = default;

    LockOpener lockOpener_;
};
