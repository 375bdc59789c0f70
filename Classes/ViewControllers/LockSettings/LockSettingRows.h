#pragma once
// The rows of a lock's settings menu, for both kinds of lock: one pure function of the user's role,
// the lock's kind and whether the hidden function-password entry was added, filled with the current
// lock's details (Classes/Domain/LockDetails.h). Each row carries what it shows and what a tap on it
// does, so a row may go anywhere in the table.
//
//   auto sections = lockSettingRows({true, LockMenuKind::Networked, false}, {details, "前门"});
//   sections[0][0].LeftTitleKey;  // "门锁编码"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Domain/LockDetails.h"

enum class LockMenuKind { Networked, BluetoothOnly };

// What a tap on a row does, beside logging its usage event.
enum class LockRowTap {
    Open,     // opens the screen named by `Controller` (nothing when no maker makes it), with `options`
    Nothing,  // nothing more
    Leave,    // asks, then leaves the lock (members)
};

// One row: its icon, title, the value shown after the title (may be empty), the class name of the
// screen it opens ("" for none, or the marker kLeaveLockMarker) and its usage event ("" for none);
// whether it shows the arrow, what a tap does and the options the screen it opens is made with.
struct LockSettingRow {
    std::string LeftImageKey;
    std::string LeftTitleKey;
    std::string RightTitleKey;
    std::string Controller;
    std::string eventId;
    bool arrow = true;
    LockRowTap tap = LockRowTap::Open;
    nlohmann::json options = nlohmann::json::object();

    bool operator==(const LockSettingRow&) const = default;
};

struct LockMenuChoice {
    bool manager = false;  // the stored "auth_type" is "20"
    LockMenuKind kind = LockMenuKind::Networked;
    bool hiddenEntry = false;  // "设置功能密码" was added (managers only)
};

struct LockMenuValues {
    LockDetails details;  // the current lock's (lock_details::current)
    std::string name;     // the name row's value (lock_name::settingsName)
};

inline constexpr const char* kLeaveLockMarker = "退出门锁";
inline constexpr const char* kDeleteLockTitle = "删除门锁";
inline constexpr const char* kFunctionPasswordTitle = "设置功能密码";

// The sections as shown: 5 for a networked lock's manager, 3 for its member, 4 on a Bluetooth-only
// lock for everybody.
std::vector<std::vector<LockSettingRow>> lockSettingRows(const LockMenuChoice& choice,
                                                         const LockMenuValues& values);
