#pragma once
// How long a test waits in real time for another thread (the emulator's HTTP front, a peer, a child
// program) before it calls that thread hung. Only a guard against a hang: a loaded machine may run the
// other thread as slowly as it likes, and the test still waits for the event itself. Without a test
// framework, so the benchmarks' shared support may use it too.

#include <chrono>

namespace testing_support {

inline constexpr std::chrono::seconds kHangGuard{120};

}  // namespace testing_support
