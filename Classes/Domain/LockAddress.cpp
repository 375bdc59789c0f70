/*
 * Turns a region code into address text by climbing the region table from child to parent, and
 * saves it with the code and the detail address. store also records the lock's id under kLockKey,
 * which heldFor compares and forgetWhose removes.
 */
#include "Classes/Domain/LockAddress.h"

#include <set>

#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Store/AddressDB.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

namespace lock_address {

namespace {
// Deeper than any real chain of regions (province, city, district).
constexpr int kMaxRegionDepth = 8;
}  // namespace

std::optional<std::string> regionPath(const std::string& code) {
    AddressDB db;
    db.createDataBase();
    return regionPath(code, db);
}

std::optional<std::string> regionPath(const std::string& code, AddressDB& db) {
    // Walks up to the province; a cycle or a chain deeper than any real one gives no address.
    std::string path;
    std::string current = code;
    std::set<std::string> seen;
    for (int depth = 0; depth < kMaxRegionDepth; ++depth) {
        // A code already seen means a loop: with A under B and B under A, the third step stops
        // here.
        if (!seen.insert(current).second) return std::nullopt;
        auto records = db.getPerAddressFor(current);
        if (records.empty()) return std::nullopt;
        const auto& record = records.back();
        // The walk goes from the smallest region up, so each name goes in front: "C", then "BC",
        // then "ABC".
        path = record.name.value_or("") + path;
        if (BaseModel::integerValue(record.level) <= 1) return path;
        if (!record.p_code) return std::nullopt;
        current = *record.p_code;
    }
    return std::nullopt;
}

void store(const std::optional<std::string>& lockId, const std::optional<std::string>& regionCode,
           const std::optional<std::string>& address) {
    // Must stay a named local, as it has to last until the function returns and so span the
    // address keys and the lock key.
    const auto together = SaveUserDataHelp::savedTogether();
    SaveUserDataHelp::saveUserMessage(regionCode, "regionCode");
    SaveUserDataHelp::saveUserMessage(address, "detailAddress");
    // A code that cannot be resolved clears the region text, while the code itself stays saved.
    SaveUserDataHelp::saveUserMessage(regionCode ? regionPath(*regionCode) : std::nullopt, "regionAddress");
    if (lockId && !lockId->empty())
        SaveUserDataHelp::saveUserMessage(*lockId, kLockKey);
    else
        forgetWhose();
}

void forgetWhose() {
    SaveUserDataHelp::removeUser(kLockKey);
}

bool heldFor(const std::string& lockId) {
    return !lockId.empty() && SaveUserDataHelp::readUserText(kLockKey) == lockId;
}

}  // namespace lock_address
