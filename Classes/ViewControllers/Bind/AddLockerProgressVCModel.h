#pragma once
// The older add-lock flow's server requests for its progress screen: which of the locks heard are
// installed already ("%@blm/lock/qry_status.do") and the registration of the lock being bound
// ("%@blm/lock/install.do", answered with "data"."id"). The name screen registers through
// AddLockerRenameVCModel. Each block is called once with the reply as received and the judged result
// (code 1000 on success); only one request per URL is in flight.
//
//   model->requestForLockQryStatusWith(std::vector<std::string>{"10.1.9.1"}, [weak](auto reply, auto error) {
//       ...  // reply "data": [{"lock_no", "status"}]
//   });

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Platform/Foundation/Error.h"

class AddLockerProgressVCModel : public BaseVCModel {
  public:
    // Both the reply and the judged result: the progress screen applies a refused status reply's "data"
    // and tells a registration's refusal by its judged code and message.
    using ReplyFinish = std::function<void(std::optional<nlohmann::json> reply, platform::ErrorPtr error)>;

    static constexpr const char* kStatusURL = "%@blm/lock/qry_status.do";
    static constexpr const char* kInstallURL = "%@blm/lock/install.do";

    static std::shared_ptr<AddLockerProgressVCModel> create() {
        return std::make_shared<AddLockerProgressVCModel>();
    }

    // "lock_nos": the addresses joined with ","; an empty list sends "". No list: (none, "参数不全") at
    // once, nothing sent.
    void requestForLockQryStatusWith(const std::optional<std::vector<std::string>>& lockNos,
                                     ReplyFinish finish);
    // The fields as given ("lock_key", "hardware_version", "software_version", "lock_no", "remark_name").
    void requestForAddLockWithParams(const nlohmann::json& params, ReplyFinish finish);

    // The missing-arguments failure of the older flow's requests: code "00000", "参数不全".
    static platform::ErrorPtr missingArguments(const char* urlTemplate);
};
