#include "Platform/Foundation/TapWork.h"

namespace platform::tap_work {

namespace {
// The loop's thread only; a background job never sees a tap.
thread_local Token gCurrent;
}  // namespace

Token current() {
    return gCurrent;
}

Scope::Scope(Token token) : previous_(std::exchange(gCurrent, std::move(token))) {}

Scope::~Scope() {
    gCurrent = std::move(previous_);
}

void Holder::run(const std::function<void()>& actions) {
    if (!token_) token_ = std::make_shared<Tap>();
    Scope scope(token_);
    actions();
}

}  // namespace platform::tap_work
