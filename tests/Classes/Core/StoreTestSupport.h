#pragma once
// Helpers shared by the store's tests.

#include <memory>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

namespace store_test {

// Puts the main loop's virtual clock at a moment (seconds since 1970, fraction allowed).
inline void setNow(double seconds) {
    platform::RunLoop::main().setClock(std::make_shared<platform::VirtualClock>(platform::toMicros(seconds)));
}

}  // namespace store_test
