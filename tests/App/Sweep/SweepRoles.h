#pragma once
// The rights of each role the service and the lock know, as one table: who holds a key of what kind
// (the owner, an administrator, a member with or without the grant right, the installer, a key not
// begun or ended, a key taken back while its holder looks), the screens the sweep reaches with the
// controls each role sees there, the acts each role is refused and the words it is told, and the
// swept flows each role runs as the owner does (SweepRoles.cpp).

#include <cstdint>

#include <nlohmann/json.hpp>

#include "tests/App/Sweep/Sweep.h"

namespace sweep {

// The accounts that play the roles, each with a plain key to the two locks listed first, so that each
// signs in onto the device list; and the landlord's sign-in. Their keys to the locks the flows act on
// are given in the roles' own runs.
void addRoleHolders(nlohmann::json& seed, std::int64_t nowMillis);

}  // namespace sweep
