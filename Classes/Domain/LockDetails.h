#pragma once
// A lock's details as the service tells them ("%@lock/view.do"), typed: one member a field, every
// field in the one list below (kLockDetailsFields). A details answer is read once, through the reply
// reader (lock_details::read), and kept as the current lock's (lock_details::keep): every field of it
// stored under its own key for the screens that read stored keys, and in the current lock's model.
// The screens that show the current lock's details read lock_details::current() (the settings menu),
// or take the answer itself (the home).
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

struct LockDetailsField {
    const char* key;  // in the answer, and the key it is stored under
    LockDetails::Text LockDetails::*member;
    // The key the phone reads it back by, when it keeps it under another: the lock row's name, the
    // address the home stores with the lock it is of (lock_address).
    const char* readBack = nullptr;
};

inline constexpr LockDetailsField kLockDetailsFields[] = {
    {"lock_id", &LockDetails::lockId},
    {"lock_no", &LockDetails::lockNo},
    {"name", &LockDetails::name, "lock_name"},
    {"remark_name", &LockDetails::remarkName},
    {"lock_kind", &LockDetails::lockKind},
    {"power", &LockDetails::power},
    {"comu_status", &LockDetails::comuStatus},
    {"rssi_node_rcv", &LockDetails::rssiNodeRcv},
    {"lock_status", &LockDetails::lockStatus},
    {"lock_bias_status", &LockDetails::lockBiasStatus},
    {"anti_lock_status", &LockDetails::antiLockStatus},
    {"door_status", &LockDetails::doorStatus},
    {"region_code", &LockDetails::regionCode, "regionCode"},
    {"address", &LockDetails::address, "detailAddress"},
    {"software_version", &LockDetails::softwareVersion},
    {"hardware_version", &LockDetails::hardwareVersion},
};

namespace lock_details {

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
// store lets a lock's details write, under its own key, and in the model. The lock's identity and the
// user's access window are never taken from it.
void keep(const Answer& answer, HFUserLockerModel& lock);

// The current lock's details as the phone holds them: the last answer kept for it, over what the lock
// list gave when it became current.
LockDetails current();

}  // namespace lock_details
