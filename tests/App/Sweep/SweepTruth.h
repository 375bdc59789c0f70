#pragma once
// What the sweep judges a case against: the service's records, the demo's devices and the phone's
// store, each read as texts that any run making the same change reads alike.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/App/Sweep/Sweep.h"

namespace locksim {
struct LockState;
}

namespace sweep {

// The service's user id of the account ("" when none).
std::string userIdOf(lockservice::LockService& service, const std::string& mobile);
// The locks the service lists for the account: address → the name its device list shows.
std::map<std::string, std::string> locksOf(lockservice::LockService& service, const std::string& mobile);
// The service's lock id of the lock at the address ("" when it lists none).
std::string lockIdOf(lockservice::LockService& service, const std::string& address);

// Where what a lock holds and what the service lists of it differ, by kind of thing (door cards, its
// own passwords, its key): the items only the lock holds, then those only the service lists.
using Gaps = std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>>;
Gaps agreementGaps(const Truth& truth, const std::string& address);

// What the phone's store under the home holds of an account once its session has ended, beyond what
// the store's table (Classes/Core/Store/StoreScopes.h) names as the account's or the phone's:
// preference keys, secrets and rows of its tables, one text each.
std::vector<std::string> phoneStoreHeld(const std::filesystem::path& home);
// What the phone's store holds that names the lock: rows of its tables and preference values with
// the lock's address, id or name.
std::vector<std::string> phoneStoreNaming(const std::filesystem::path& home, const std::string& address,
                                          const std::string& lockId, const std::string& name);

// Facets of what a flow changes.
// The rows of the query, sorted and joined, with every `?` the lock's address.
Facet serviceRows(std::string name, std::string sql, std::string address);
// The count the query gives, with every `?` the lock's address.
std::function<long long(const Truth&)> serviceCount(std::string sql, std::string address);
// What the lock at the address holds, as the reader gives it.
Facet onLock(std::string name, std::string address, std::function<std::string(const locksim::LockState&)> read);

// The common ones.
Facet lockCards(std::string address);
Facet serviceCards(std::string address);
Facet lockPasswords(std::string address);
Facet lockPasswordSlots(std::string address);
Facet servicePasswords(std::string address);
Facet servicePasswordSlots(std::string address);
// The query of the passwords the service holds a lock to have (`?` its address), one a slot: the slot's
// newest the lock did not refuse, unless it was deleted; with its digits, or without.
std::string passwordsHeld(bool digits);
Facet lockOpenings(std::string address);
Facet lockRecordsHeld(std::string address);
Facet serviceRecords(std::string address);
// "in step" within two seconds of the phone's clock, else how far off.
Facet lockClock(std::string address);

}  // namespace sweep
