#pragma once
// The switch from a flow's own lock to one of the world's locks that differ (SweepWorld.h) and back:
// the flow's start on that lock, what the screens may show of each lock, and a request that names the
// other lock.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepWorld.h"

namespace sweep {

// A flow's switch from its own lock A to B, a lock that differs of the same kind, held alike by the
// flow's account, that leaves out what A has: its members' names when the flow's start names one of
// A's members, else each flow in turn another field.
struct Switch {
    std::string a, b;  // the locks' addresses
    const Differing* differing;
    // The flow's start on B: A's name and address as B's, A's members as B's in their order, and a tap
    // on A's row as a tap on B's, scrolled to down its list. The user goes as far along it as B lets
    // him, and at least through `reach` lines (the tap on B and the wait after it).
    Lines to;
    std::size_t reach = 0;
};
// None when the flow's start opens no lock of the account's by its name, or is taken once a session
// (`resume`).
std::optional<Switch> switchOf(const Flow& flow, std::size_t index, const Truth& truth);

// What the screens may show of the lock, as the service lists it for the account: the name its list
// shows, its address, its battery level ("86%"), its version ("1.1.1"), its online state ("正常") and
// its members as their lists show them, with their names and numbers.
std::set<std::string> shownOf(const Truth& truth, const Account& account, const std::string& address);

// Whether the dump shows the value as one of its own: its digits no part of a longer number, so that a
// battery of 0% is not found in 50%.
bool showsValue(const std::string& dump, const std::string& value);

// The lock's row as the service lists it for the account.
nlohmann::json listedRow(const Truth& truth, const Account& account, const std::string& address);
// The service learns of the lock what the phone has not read: another phone uploads a battery reading
// of it, and its gateway finds it gone offline (or back online).
void changedOnService(const Truth& truth, const std::string& address);
// What a request sent while the user was on `on` says of `other`: a field of the lock's row with
// `other`'s value where `on`'s differs, or `other`'s address or name anywhere; none when nothing.
std::optional<std::string> namesOther(const std::map<std::string, std::string>& form, const nlohmann::json& on,
                                      const nlohmann::json& other);

}  // namespace sweep
