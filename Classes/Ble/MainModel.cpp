/*
 * Asks the service for lock commands and for pages of the user's locks, turns the replies into
 * models and keeps both in local tables. The request methods only hand replies on; the caller
 * passes a command reply to parseKeyCMDModelForLock and then saveKeyCmd, and list rows to
 * parsegainLockListMassageWithData. A reload of the list empties both tables just before its rows
 * are handed over, so new rows must be stored after that point. Choosing a lock saves it and
 * passes it to the opener.
 */
#include "Classes/Ble/MainModel.h"

#include <cstdio>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

void MainModel::gainKeyCmdForLockId(const std::string& lockId, const std::string& opType,
                                    CommandHandler finish) {
    const auto url = serviceURL(kCommandURL);
    // Fails through the same handler as a refused request, so the caller needs one failure path
    // only; no request is made.
    if (lockId.empty()) {
        if (finish)
            finish(platform::Failure{NetWorkRemind::netWorkRemind(std::string("00000"), std::string("参数不全"),
                                                                  url, opType, nullptr)});
        return;
    }
    // In the pairs below the first name is the request field and the second the key the value is
    // stored under: what is saved as userId is sent as user_id.
    json params = {{"lock_id", lockId}, {"op_type", opType}, {"version", "1.0"}, {"source", "21"}};
    // Absent values are left out rather than sent as "(null)".
    for (const auto& [field, key] : {std::pair{"user_id", "userId"},
                                     {"auth_time_start", "lockerStratTime"},
                                     {"auth_time_end", "lockerEndTime"}}) {
        if (auto value = SaveUserDataHelp::readUserText(key)) params[field] = *value;
    }
    auto weak = weakAs<MainModel>();
    service::send(
        *this, url, params,
        [weak, finish](service::Answer answer) {
            // Judged before the answer is moved into finish, after which it can no longer be
            // relied on.
            const auto refusal = service::refusal(answer);
            if (finish) finish(std::move(answer));
            // Locked only after finish has run, since finish may itself release the model; no
            // alert is shown in that case.
            auto self = weak.lock();
            if (!self) return;
            // Only a model with a base screen of its own shows the server's message.
            auto message = server_reply::messageToShow(*refusal);
            if (message && service::Owner(*self).screen())
                ScreenServices::shared().showStandardAlert(*message, self->currentViewController());
        },
        {.opType = opType});
}

std::shared_ptr<KeyCMDModel> MainModel::parseKeyCMDModelForLock(const MainDataModel* lock,
                                                                const json& reply) {
    if (!lock || !reply.is_object() || !reply.contains("data")) return nullptr;
    // The command sits one level down, in data.command_val, because the whole reply is passed in
    // here.
    auto command = textOf(reply["data"], "command_val");
    if (!command) return nullptr;
    auto model = std::make_shared<KeyCMDModel>();
    model->key_id = lock->Id;
    model->lock_id = lock->Id;
    model->lock_no = lock->lock_no;
    model->command = command;
    char created[64];
    // Kept as text with six decimals: 1700000000.5 seconds becomes "1700000000.500000", well
    // within the 64 characters.
    std::snprintf(created, sizeof created, "%f", platform::phone_clock::nowSeconds());
    model->cmd_create_time = created;
    return model;
}

void MainModel::saveKeyCmd(const std::shared_ptr<KeyCMDModel>& command) {
    if (!command) return;
    KeyCmdDB db;
    // Each method opens its own KeyCmdDB, so createDataBase has to come before the read or the
    // update every time.
    db.createDataBase();
    db.updateKeyCMDWithKeyCMDModel(*command);
}

std::shared_ptr<KeyCMDModel> MainModel::getKeyCommandFromDBWithKey(const MainDataModel& lock) {
    if (!lock.Id) return nullptr;
    KeyCmdDB db;
    db.createDataBase();
    // Looking up by the lock's Id works because parseKeyCMDModelForLock stores that same Id as
    // key_id.
    return db.getKeyCMDForKeyId(*lock.Id);
}

void MainModel::gainLockListMassageWithDic(const json& params, RowsHandler finish) {
    const auto url = serviceURL(kOlderListURL);
    // A request is a reload when it names no page or page "0". A current_page of "1" leaves the
    // tables alone, and a value that textOf cannot read counts as "0".
    const bool refresh = !params.is_object() || !params.contains("current_page") ||
                         textOf(params, "current_page").value_or("0") == "0";
    auto weak = weakAs<MainModel>();
    // Judged here: a reply that was not JSON is a failed request too.
    service::send(*this, url, params,
                  [weak, url, refresh, finish](service::Answer answer) {
                      auto judged = service::judgeAnswered(url, answer);
                      // A refusal is wrapped in the same type as the rows, so the single test
                      // below covers both a refused request and a body that could not be read.
                      auto rows = !judged->isSuccess() ? reply_field::Read(platform::Failure{judged})
                                                       : reply_field::read(url, answer, [](const json& body) {
                                                             return reply_field::withTimes(
                                                                 reply_field::dataRows(body), "data.rows",
                                                                 reply_field::keyWindow());
                                                         });
                      if (!rows) {
                          auto failure = rows.error();
                          auto self = weak.lock();
                          const auto shown = service::refusalToShow(failure);
                          // Only a failed request is shown here, and only over a base screen of
                          // the model's own; a refusal by the service just goes to finish.
                          if (shown && shown->code == NetWorkRemindResult::kRequestFailed && self &&
                              service::Owner(*self).screen())
                              ScreenServices::shared().showDialog("网络请求出错了",
                                                                  self->currentViewController());
                          if (finish) finish(platform::Failure{std::move(failure)});
                          return;
                      }
                      // Cleared only once the new rows have been read, so a failed reload keeps
                      // the stored locks and commands. It must stay ahead of finish, where the
                      // caller may already store the new rows.
                      if (refresh) {
                          MianViewLockerListDB().deleteTable();
                          KeyCmdDB().deleteTable();
                      }
                      if (finish) finish(std::move(*rows));
                  },
                  {.judge = false});
}

std::vector<std::shared_ptr<MainDataModel>> MainModel::parsegainLockListMassageWithData(const json& rows) {
    std::vector<std::shared_ptr<MainDataModel>> models;
    // Anything but an array gives an empty list and leaves the table untouched.
    if (!rows.is_array()) return models;
    MianViewLockerListDB db;
    db.createDataBase();
    for (const auto& row : rows) {
        auto model = std::make_shared<MainDataModel>();
        model->initWithDictionary(row);
        model->setValuesForKeys(row);
        // Stored row by row during parsing, so the table is up to date when the list, in the order
        // of the reply, is returned.
        db.updateUserLoginInfoWithEntity(*model);
        models.push_back(model);
    }
    return models;
}

void MainModel::tableViewSelected(const std::shared_ptr<MainDataModel>& lock) {
    StatisticsHelper::clickLogEventWithEventID("040101");
    if (!lock) return;
    // Saved before the opener runs, so whatever it opens can already read the chosen lock. The
    // click is counted even when no lock is given.
    SaveUserDataHelp::saveModel(*lock);
    if (lockOpener_) lockOpener_(lock);
}
