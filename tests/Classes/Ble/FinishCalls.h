#pragma once
// What a command model's finish handle was called with, for the tests of every command model.

#include <utility>
#include <vector>

#include "Classes/Ble/BaseCMDVCModel.h"

namespace ble_test {

// Every call of a finish handle, in order.
struct Finished {
    std::vector<std::pair<bool, platform::ErrorPtr>> calls;

    BaseCMDVCModel::FinishHandle handler() {
        return [this](bool ok, platform::ErrorPtr e) { calls.emplace_back(ok, std::move(e)); };
    }
    // The success flag of each call.
    std::vector<bool> oks() const {
        std::vector<bool> flags;
        for (const auto& call : calls) flags.push_back(call.first);
        return flags;
    }
};

}  // namespace ble_test
