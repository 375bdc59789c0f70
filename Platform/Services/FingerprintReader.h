#pragma once
// The fingerprint reader stand-in (the phone's local authentication). Whether a check can run is
// a platform error code a test or the terminal app sets; a check waits for a scripted answer
// (pass, fail, cancel) and calls its completion once, on the main loop.

#include <deque>
#include <functional>
#include <string>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"

namespace platform {

class FingerprintReader {
  public:
    // The phone's reader outlives the application; a check the application was waiting for goes
    // unanswered with it.
    static constexpr bool kOutlivesApplication = true;
    void applicationEnded();
    // The platform's codes of a refused or failed check.
    static constexpr int kErrorAuthenticationFailed = -1;
    static constexpr int kErrorUserCancel = -2;
    static constexpr int kErrorBiometryNotAvailable = -6;
    static constexpr int kErrorBiometryNotEnrolled = -7;
    static constexpr int kErrorBiometryLockout = -8;
    static constexpr const char* kErrorDomain = "LAErrorDomain";

    enum class Answer { Pass, Fail, Cancel };
    // Done when the finger passed, else the failed or cancelled check's error.
    using Completion = std::function<void(Status passed)>;

    static FingerprintReader& shared();

    // 0 when a check can run, else the code canEvaluate reports (default 0: a sensor with a finger).
    int availability = 0;
    // Answers of the next availability questions, before `availability` applies again (a check
    // that becomes impossible between two questions).
    std::deque<int> nextAvailability;

    // Done when a check can run, else the error that tells why not.
    Status canEvaluate();
    // Starts a check with the reason shown to the user. A check already waiting is cancelled.
    void evaluate(const std::string& reason, Completion completion);
    bool isEvaluating() const { return static_cast<bool>(pending_); }
    const std::string& reason() const { return reason_; }
    int evaluations() const { return evaluations_; }
    // Answers the waiting check; false when none waits.
    bool answer(Answer answer);

  private:
    Completion pending_;
    std::string reason_;
    int evaluations_ = 0;
};

}  // namespace platform
