// The breaks that the flows' own rules make of a fault.

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

// clang-format off
const std::vector<Expected> kExpected = {
};
// clang-format on

}  // namespace sweep
