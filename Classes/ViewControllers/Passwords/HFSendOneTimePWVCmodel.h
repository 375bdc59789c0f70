#pragma once
// The one-time passwords of a lock of a kind other than "1": the history of those sent
// ("%@pwd/once_his_list.do", a page at a time) and a new one for a phone number ("%@pwd/edit.do"
// op_type "0"), which the send screen hands on by SMS. Both are the screen's requests (cancelled when
// it goes away); the reply hides the screen's busy indicator, and a failure shows the standard alert
// over it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/PasswordRecords.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Domain/PagedList.h"

class HFSendOneTimePWVCmodel : public BaseVCModel {
  public:
    static constexpr const char* kHistoryURL = "%@pwd/once_his_list.do";
    static constexpr const char* kSendURL = "%@pwd/edit.do";
    static constexpr const char* kSendOpType = "0";

    using Rows = std::vector<std::shared_ptr<HFOneTimePWDataModel>>;
    // The rows, or the failure (its NetWorkRemindResult); no rows stands for the original's null list.
    using ListFinish = std::function<void(platform::Result<Rows> rows)>;
    // The new password's text (absent when the reply has none).
    using SendFinish = std::function<void(const std::optional<std::string>& pwdText)>;

    // One page of the lock's history. With any argument absent (empty) the block gets no rows at
    // once and nothing is sent. A success whose rows cannot be read fails as a reply that is not
    // JSON. A failure calls the block with it first and then shows its message (an unanswered
    // request shows nothing).
    void requestForOneTimePWListWith(const std::string& token, const std::string& lockerId,
                                     const std::string& currentPage, const std::string& pageSize,
                                     ListFinish finish);
    // The same page with the history's total: a failure (or any argument absent) brings no rows.
    using HistoryPage = paged_list::Page<std::shared_ptr<HFOneTimePWDataModel>>;
    void requestOneTimePWPageWith(const std::string& token, const std::string& lockerId,
                                  const std::string& currentPage, const std::string& pageSize,
                                  std::function<void(HistoryPage)> finish);
    // A new password for the mobile number; the name goes only when it is not empty. The block runs on
    // success only; a failure shows its message. The caller makes sure the other values are there.
    void requestForSendOneTimePWWith(const std::string& token, const std::string& lockerId,
                                     const std::string& mobile, const std::string& userName,
                                     const std::string& authUserId, SendFinish finish);
    // The rows of a reply, in its order, each with its remaining-time text.
    static Rows paraseDataFor(const nlohmann::json& rows);

  private:
    // Sends for the screen, whose busy indicator the answer hides.
    void post(const char* path, const nlohmann::json& params, service::Done reply);
};
