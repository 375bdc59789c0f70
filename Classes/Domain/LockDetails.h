#pragma once
// A lock's details as the service tells them ("%@lock/view.do"), typed: one member a field, every
// field in the one list below (kLockDetailsFields). A details answer is read once, through the reply
// reader (lock_details::read), and kept as the current lock's (lock_details::keep): every field of it
// stored under its own key for the screens that read stored keys, the current lock's model and the
// lists the phone keeps made the service's. The screens that show the current lock's details read
// lock_details::current() and observe kLockDetailsChangedNotification (the settings menu), or take
// the answer itself (the home).
//
// One more field of the answer, shown as a row of the settings menu: its member and its line here,
// its row in Classes/ViewControllers/LockSettings/LockSettingRows.cpp.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Result.h"

class HFUserLockerModel;

struct LockDetails {
    using Text = std::optional<std::string>;

    Text lockId;
    Text lockNo;
    Text name;
    Text remarkName;
    Text lockKind;
    Text power;
    Text comuStatus;
    Text rssiNodeRcv;
    Text lockStatus;
    Text lockBiasStatus;
    Text antiLockStatus;
    Text doorStatus;
    Text regionCode;
    Text address;
    Text softwareVersion;
    Text hardwareVersion;

    bool operator==(const LockDetails&) const = default;
};

// What an answer that leaves a field out says of it. The service holds none of the lock's state it
// leaves out (a remark taken away, a link state or a battery level it no longer knows), so the phone
// keeps none either; what names the lock (its id, number, name, kind) stays as the phone has it.
enum class WhenLeftOut { Cleared, Kept };

struct LockDetailsField {
    const char* key;  // in the answer, and the key it is stored under
    LockDetails::Text LockDetails::*member;
    WhenLeftOut leftOut = WhenLeftOut::Cleared;
    // The key the phone reads it back by, when it keeps it under another: the lock row's name, the
    // address the home stores with the lock it is of (lock_address).
    const char* readBack = nullptr;
};

inline constexpr LockDetailsField kLockDetailsFields[] = {
    {"lock_id", &LockDetails::lockId, WhenLeftOut::Kept},
    {"lock_no", &LockDetails::lockNo, WhenLeftOut::Kept},
    {"name", &LockDetails::name, WhenLeftOut::Kept, "lock_name"},
    {"remark_name", &LockDetails::remarkName},
    {"lock_kind", &LockDetails::lockKind, WhenLeftOut::Kept},
    {"power", &LockDetails::power},
    {"comu_status", &LockDetails::comuStatus},
    {"rssi_node_rcv", &LockDetails::rssiNodeRcv},
    {"lock_status", &LockDetails::lockStatus},
    {"lock_bias_status", &LockDetails::lockBiasStatus},
    {"anti_lock_status", &LockDetails::antiLockStatus},
    {"door_status", &LockDetails::doorStatus},
    {"region_code", &LockDetails::regionCode, WhenLeftOut::Cleared, "regionCode"},
    {"address", &LockDetails::address, WhenLeftOut::Cleared, "detailAddress"},
    {"software_version", &LockDetails::softwareVersion},
    {"hardware_version", &LockDetails::hardwareVersion},
};

namespace lock_details {

// Posted by the home once it kept a details answer and stored the address with it; the screens
// showing the current lock's details read them again.
inline constexpr const char* kLockDetailsChangedNotification = "lockDetailsChangedNotification";

// An answer read: its fields typed, and the whole "data" as it came, to be stored.
struct Answer {
    LockDetails details;
    nlohmann::json data;
};

// The answer's "data" object, each field in its text form (numbers in decimal; the empty text for a
// field of none, an object or a list; none for a field left out); a reply without that object fails
// as one that is not JSON.
platform::Result<Answer> read(const service::Answer& reply);

// Keeps an answer for the current lock `lock` (the caller checked it is that lock's): every field the
// store lets a lock's details write, under its own key, and in the model; the fields it leaves out
// that are cleared, gone from the store and the model; the lists the phone keeps take its fields. The
// lock's identity and the user's access window are never taken from it.
void keep(const Answer& answer, HFUserLockerModel& lock);

// The current lock's details as the phone holds them: the last answer kept for it, over what the lock
// list gave when it became current.
LockDetails current();

}  // namespace lock_details
