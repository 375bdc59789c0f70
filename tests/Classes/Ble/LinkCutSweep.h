#pragma once
// Cuts a lock's link at each link event of a run in turn: run N is made with the cut armed N events
// ahead (the radio loses the link instead of that event), until a run ends before its cut came. So
// every exchange a run has with the lock (set-up, each piece written, each reply piece, the end of
// the link) is once the one that is lost.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Bluetooth/SimulatedRadio.h"

namespace ble_test {

struct LinkCutSweep {
    // Makes one run and returns once it has ended (the test checks its end there).
    std::function<void(int cut)> run;
    // After each run, without a cut: waits for whatever would come after the end and checks it.
    std::function<void(int cut)> settle;
    int limit = 400;

    // The number of runs made (the last one ended before its cut).
    int over(platform::bt::SimulatedPeripheral& lock) const {
        for (int cut = 0; cut < limit; ++cut) {
            SCOPED_TRACE("the link cut at event " + std::to_string(cut));
            lock.faults.dropLinkAfterEvents = cut;
            run(cut);
            const bool cutCame = lock.faults.dropLinkAfterEvents == -1;
            lock.faults.dropLinkAfterEvents = -1;
            if (settle) settle(cut);
            if (::testing::Test::HasFatalFailure()) return cut + 1;
            if (!cutCame) return cut + 1;
        }
        ADD_FAILURE() << "runs still had their link cut after " << limit << " events";
        return limit;
    }
};

}  // namespace ble_test
