// The paced work the flows set off, watched past its pace after their clean runs.

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

namespace {
// The openings whose clean run reads and uploads the lock's battery level.
const std::vector<const char*> kOpenings = {
    "unlock on the lock's home screen",           "unlock the first-used lock",
    "unlock on the older unlock screen",          "unlock from the older list",
    "unlock a member's key from the device list", "unlock relaying a password deletion"};
}  // namespace

// The paces are written out, not read from the application's constants, so that a pace changed there
// turns red.
const std::vector<Paced> kPaced = {
    {"the battery read from the lock", kOpenings, "0x6007", 7200},
    {"the battery reading uploaded", kOpenings, "lock/power_his_upload.do", 7200},
};

}  // namespace sweep
