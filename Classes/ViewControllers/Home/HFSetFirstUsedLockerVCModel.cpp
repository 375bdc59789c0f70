/*
 * Checks the inputs of a first-used change, sends it with the stored token and reduces the answer
 * to a bare status.
 */
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerVCModel.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFSetFirstUsedLockerVCModel::requestForSetFirstUsedLockerWithLock_id(
    const std::string& lockId, const std::string& opType, std::function<void(platform::Status)> finish) {
    auto token = SaveUserDataHelp::storedToken();
    // Missing input ends here: finish runs before the method returns, not later from the answer,
    // so callers must have their state ready before calling.
    if (lockId.empty() || opType.empty() || !token) {
        if (finish) finish(platform::makeError(0, "HFSetFirstUsedLocker", "参数不全"));
        return;
    }
    service::send(*this, serviceURL(kSetURL), {{"lock_id", lockId}, {"access_token", *token}, {"op_type", opType}},
                  [finish](service::Answer answer) {
                      if (!finish) return;
                      if (!answer) return finish(answer.error());
                      finish(platform::Status());
                  });
}
