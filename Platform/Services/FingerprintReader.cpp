/*
 * Keeps at most one fingerprint check waiting and delivers its outcome through the main run loop.
 * evaluate stores the completion and answer takes it out again; evaluate does not consult
 * canEvaluate, so callers ask that first.
 */
#include "Platform/Services/FingerprintReader.h"

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {

FingerprintReader& FingerprintReader::shared() {
    return *Registry::shared<FingerprintReader>();
}

void FingerprintReader::applicationEnded() {
    pending_ = nullptr;
    reason_.clear();
}

Status FingerprintReader::canEvaluate() {
    int code = availability;
    if (!nextAvailability.empty()) {
        code = nextAvailability.front();
        nextAvailability.pop_front();
    }
    if (code == 0) return {};
    return makeError(code, kErrorDomain);
}

void FingerprintReader::evaluate(const std::string& reason, Completion completion) {
    // Ends an earlier check with the cancel error before its completion is replaced; does nothing
    // when none waits.
    answer(Answer::Cancel);
    ++evaluations_;
    reason_ = reason;
    pending_ = std::move(completion);
}

bool FingerprintReader::answer(Answer answer) {
    if (!pending_) return false;
    auto completion = std::move(pending_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    pending_ = nullptr;
    Status passed;
    if (answer == Answer::Fail) passed = makeError(kErrorAuthenticationFailed, kErrorDomain);
    if (answer == Answer::Cancel) passed = makeError(kErrorUserCancel, kErrorDomain);
    RunLoop::main().post([completion = std::move(completion), passed] { completion(passed); });
    return true;
}

}  // namespace platform
