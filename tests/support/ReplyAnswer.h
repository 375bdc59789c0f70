#pragma once
// What a request's completion was called with, for tests of the view models' requests: the number of
// calls, the last reply and the last error. `handler()` fits every (reply, error) completion.

#include <optional>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Error.h"

namespace testing_support {

struct ReplyAnswer {
    int calls = 0;
    std::optional<nlohmann::json> reply;
    platform::ErrorPtr error;
    auto handler() {
        return [this](std::optional<nlohmann::json> r, platform::ErrorPtr e) {
            ++calls;
            reply = std::move(r);
            error = std::move(e);
        };
    }
};

}  // namespace testing_support
