#pragma once
// Whether a simulated lock received, byte for byte, the open-door command the lock service issued:
// the service keeps a trail of the packets it made, the lock a log of the packets it took apart.
// For tests that link the lock service and the simulated lock.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/LockEngine.h"

namespace testing_support {

inline std::string hexText(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char two[4];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// The last open-door command issued for the lock against the last one the lock received.
inline ::testing::AssertionResult lockReceivedIssuedCommand(lockservice::LockService& service,
                                                            std::int64_t lockId,
                                                            const locksim::LockEngine& lock) {
    const auto issued = lockservice::issuedCommands(service, lockId);
    const auto received = lock.receivedPackets(kBleCmdUnlock);
    if (issued.empty())
        return ::testing::AssertionFailure() << "no open-door command issued for lock " << lockId;
    if (received.empty()) return ::testing::AssertionFailure() << "the lock received no open-door command";
    if (issued.back() != received.back()) {
        return ::testing::AssertionFailure()
               << "issued " << hexText(issued.back()) << ", received " << hexText(received.back());
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
