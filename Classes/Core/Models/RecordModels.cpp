/*
 * Turns unlock records and timed unlock attempts into text for display and storage. In
 * UnlockHistoryModel the unlockerType steers the getters: type 0 is an opening by the application
 * and is identified by userId, other types by their slot. BLTCUnlockTestModel instead looks its
 * values up by property name and formats the numbers through plainDecimal.
 */
#include "Classes/Core/Models/RecordModels.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Platform/Foundation/Date.h"

BaseModel::FieldList UnlockHistoryModel::ownFields() {
    using M = UnlockHistoryModel;
    // "unlockerTypeText" is bound to the member typeText, not to the method of that name, so
    // typeText holds the wording of a known type only after unlockerTypeText() has run.
    return {scalarField<M>("Id", &M::Id),
            textField<M>("lockerId", &M::lockerId),
            scalarField<M>("unlockerType", &M::unlockerType),
            scalarField<M>("lockerPos", &M::lockerPos),
            scalarField<M>("unlockTime", &M::unlockTime),
            textField<M>("userId", &M::userId),
            textField<M>("unlockerTypeText", &M::typeText)};
}

const OptText& UnlockHistoryModel::unlockerTypeText() {
    // Type 3 has no wording and, like other unlisted numbers, leaves typeText as it was.
    switch (unlockerType) {
        case 0:
            typeText = "App开门";
            break;
        case 1:
            typeText = "按键密码开门";
            break;
        case 2:
            typeText = "一次性密码开门";
            break;
        case 4:
            typeText = "时效密码开门";
            break;
        default:
            break;
    }
    return typeText;
}

std::string UnlockHistoryModel::unlockTimeText() const {
    return platform::date::format(unlockTime * platform::kMicrosPerSecond, "yyyy-MM-dd HH:mm:ss");
}

OptText UnlockHistoryModel::openerId() const {
    // The presence test precedes the dereferences, and the order of the conditions must keep it
    // so.
    if (unlockerType != 0 || !userId || userId->empty() || *userId == BaseModel::kNullText) return std::nullopt;
    return userId;
}

OptText UnlockHistoryModel::lockerPosText() const {
    // Unlike openerId, this passes an empty id or the null text through unchanged.
    if (unlockerType == 0) return userId;
    char buffer[16];
    // Widening to 32 bits keeps the sign: 255 gives "0x00ff" and -1 gives "0xffffffff", which fits
    // the 16-byte buffer with its terminator.
    std::snprintf(buffer, sizeof buffer, "0x%.4x",
                  static_cast<unsigned>(static_cast<std::int32_t>(lockerPos)));
    return std::string(buffer);
}

BaseModel::FieldList HFUnlockHisClearModel::ownFields() {
    using M = HFUnlockHisClearModel;
    return {textField<M>("lock_id", &M::lock_id), textField<M>("base64DataString", &M::base64DataString)};
}

namespace {

// A number as text: whole values without a fraction, others in the shortest form that reads back
// the same, so a value keeps its text between the service's reply and the stored record.
std::string plainDecimal(double value) {
    char buffer[64];
    // Whole numbers avoid to_chars because its shortest form may use an exponent: 1700000000000
    // would become "1.7e+12". The 1e18 limit also keeps the digits well within the buffer.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // to_chars writes no terminating zero, so the end pointer has to bound the string.
    return std::string(buffer, end);
}

}  // namespace

std::optional<std::string> BLTCUnlockTestModel::textValue(const std::string& property) const {
    // Handled apart from the table below because a double cannot hold every 64-bit integer
    // exactly; beyond 2^53 an ID could change.
    if (property == "ID") return std::to_string(ID);
    if (property == "status") return std::string(status ? "1" : "0");
    if (property == "statusMessage") return statusMessage;
    const std::pair<const char*, double> numbers[] = {{"startTimeInterval", startTimeInterval},
                                                      {"endTimeInterval", endTimeInterval},
                                                      {"totalTimeInterval", totalTimeInterval},
                                                      {"startConnectTimeInterval", startConnectTimeInterval},
                                                      {"endConnectTimeInterval", endConnectTimeInterval},
                                                      {"connectTimeInterval", connectTimeInterval}};
    for (const auto& [name, value] : numbers)
        if (property == name) return plainDecimal(value);
    return std::nullopt;
}
