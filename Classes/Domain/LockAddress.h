#pragma once
// The current lock's address as the phone keeps it ("regionCode", "regionAddress", "detailAddress"),
// and which lock it is of (kLockKey): the lock whose details were read, or whose address was saved,
// last. A screen that sends an address back sends only one it holds for its lock: another lock's, or
// none read, would overwrite what the service holds with what nobody read.

#include <optional>
#include <string>

#include "Classes/Core/Store/SaveUserDataHelp.h"

class AddressDB;

namespace lock_address {

inline constexpr const char* kLockKey = SaveUserDataHelp::kAddressLockKey;

// The province, city and district names of a region code run together, walking up its parents;
// none for a code the region table does not hold, or a chain that is not one.
std::optional<std::string> regionPath(const std::string& code);
std::optional<std::string> regionPath(const std::string& code, AddressDB& db);

// Stores the address read or saved for `lockId` (an absent value clears its key) and names the lock.
void store(const std::optional<std::string>& lockId, const std::optional<std::string>& regionCode,
           const std::optional<std::string>& address);
// The address keys hold something that is no lock's address (a gateway's): no lock is named.
void forgetWhose();
// Whether the stored address is the lock's.
bool heldFor(const std::string& lockId);

}  // namespace lock_address
