/*
 * Registers a lock under a typed name, sharing the install URL and the missing-argument failure
 * with AddLockerProgressVCModel. The reply's body is dropped, so the caller learns only that it is
 * done or which error stopped it.
 */
#include "Classes/ViewControllers/Bind/AddLockerRenameVCModel.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/ViewControllers/Bind/AddLockerProgressVCModel.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void AddLockerRenameVCModel::requestForAddLockWithToken(const std::string&, const std::string&,
                                                        const std::string&, const std::string& lock_no,
                                                        const std::string& lock_name,
                                                        const std::string& secretkey, Finish finish) {
    using Progress = AddLockerProgressVCModel;
    if (lock_no.empty() || lock_name.empty()) {
        if (finish) finish(Progress::missingArguments(Progress::kInstallURL));
        return;
    }
    json params = {{"lock_no", lock_no}, {"lock_name", lock_name}};
    if (!secretkey.empty()) params["secretkey"] = secretkey;
    service::send(*this, serviceURL(Progress::kInstallURL), params, [finish = std::move(finish)](service::Answer answer) {
        if (!finish) return;
        // A failed answer passes its error on; a good one becomes a default Status, which the name
        // screen tests as true.
        if (!answer) return finish(answer.error());
        finish(platform::Status());
    });
}
