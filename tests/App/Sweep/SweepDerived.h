#pragma once
// Texts a screen computes from what is held (a password's time left, a key's days left, a window's
// dates), read in every row on show against the same text computed from the truth.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

// The moments the application asked the service for the path (its end: "pwd/list.do"), by the loop's
// clock in milliseconds, since the world began.
using AskedAt = std::function<std::vector<std::int64_t>(const std::string& path)>;

// A password's time left as its lists write it: whole hours cut, the minutes into the hour with more
// than thirty seconds over rounded up ("剩余 1小时50分钟", "剩余 2小时", "剩余 0分钟").
std::string timeLeftText(std::int64_t millisLeft);

// Each row on show whose derived text is not one the truth gives it at some moment since its list was
// first asked for: "a derived text is not what the truth gives", with the row and the texts expected.
std::vector<Break> derivedOtherwise(const Truth& truth, const AskedAt& asked, const std::string& when);

}  // namespace sweep
