#pragma once
// The fingerprint guard of the application: whether the device can check a fingerprint, the
// user's fingerprint switch (device-wide, kept through logouts) and the check itself.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/SharedSelf.h"

namespace platform::ui {
class View;
}

class TouchIDManager : public platform::SharedSelf<TouchIDManager> {
  public:
    static constexpr const char* kSwitchKey = "securityVerifyStatusKey";
    static constexpr const char* kReason = "验证指纹进入应用";
    // touchIDstatu values.
    static constexpr long long kAvailable = 0, kNotEnrolled = 1, kNoSensor = 2, kOtherReason = 3;

    static TouchIDManager& sharedInstance();

    // Asks the reader whether a check can run (done, or the reader's refusal); sets touchIDstatu from
    // its answer.
    platform::Status touchIDAvaliable();
    long long touchIDstatu() const { return status_; }

    // Off whenever no check can run; else the stored switch (off when absent).
    bool securityVerifyStatusOpen();
    // Stored only when a check can run. False when the disk did not keep it: the switch reads as
    // before.
    bool setSecurityVerifyStatusOpen(bool open);

    // The check: passes at once when the switch reads off (switched off, or no check can run
    // now); else prompts until a finger matches. Once prompting, it fails closed: when the reader
    // refuses a prompt (locked out after wrong fingers, no finger enrolled any more) the check fails
    // with the reader's error. Called back exactly once, on the main loop, with done for a pass. The
    // application window is covered while a prompt shows.
    using Finish = std::function<void(platform::Status passed)>;
    void touchIDSecurityVerify(Finish finish);

    // A secure-store status as text: "SUCCESS", "ERROR_ITEM_ALREADY_EXISTS",
    // "ERROR_ITEM_NOT_FOUND", "ERROR_ITEM_AUTHENTICATION_FAILED", else the code in decimal.
    static std::string keychainErrorToString(long long status);
    // The device's machine name up to its first ",", in lower case ("iPhone7,2" gives "iphone7").
    static std::string getModel();

  private:
    void prompt(std::shared_ptr<Finish> finish);
    long long status_ = kAvailable;
};
