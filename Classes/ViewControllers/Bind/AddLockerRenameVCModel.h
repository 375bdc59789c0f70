#pragma once
// The name screen's registration of the older add-lock flow: "%@blm/lock/install.do" with "lock_no",
// "lock_name" and, when a key is given, "secretkey" (the lock's key in standard Base64). The token,
// user id and device id are not sent as fields of their own: the request layer adds the signed-in
// user's session itself.
//
//   model->requestForAddLockWithToken(token, userId, phoneSn, address, name, keyBase64, [weak](auto error) {
//       ...  // error->code 1000 on success, 3016 for a lock installed already
//   });

#include <functional>
#include <memory>
#include <string>

#include "Classes/Core/BaseVCModel.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"

class AddLockerRenameVCModel : public BaseVCModel {
  public:
    // Done, or the judged failure (or the missing argument's).
    using Finish = std::function<void(platform::Status)>;

    static std::shared_ptr<AddLockerRenameVCModel> create() {
        return std::make_shared<AddLockerRenameVCModel>();
    }

    // An empty address or name: ("参数不全") at once, nothing sent. An empty key sends no "secretkey".
    void requestForAddLockWithToken(const std::string& token, const std::string& userid,
                                    const std::string& phone_sn, const std::string& lock_no,
                                    const std::string& lock_name, const std::string& secretkey,
                                    Finish finish);
};
