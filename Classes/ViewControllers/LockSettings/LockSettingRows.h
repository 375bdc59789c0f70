#pragma once
// The rows of a lock's settings menu, for both kinds of lock: one pure function of the user's role,
// the lock's kind and whether the hidden function-password entry was added, filled with the
// stored lock number, name and address.
//
//   auto sections = lockSettingRows({true, LockMenuKind::Networked, false}, {"10.1.2.3", "前门", ""});
//   sections[0][0].LeftTitleKey;  // "门锁编码"

#include <string>
#include <vector>

enum class LockMenuKind { Networked, BluetoothOnly };

// One row: its icon, title, the value shown after the title (may be empty), the class name of the
// screen it opens ("" for none, or the marker kLeaveLockMarker) and its usage event ("" for none).
struct LockSettingRow {
    std::string LeftImageKey;
    std::string LeftTitleKey;
    std::string RightTitleKey;
    std::string Controller;
    std::string eventId;

    bool operator==(const LockSettingRow&) const = default;
};

struct LockMenuChoice {
    bool manager = false;  // the stored "auth_type" is "20"
    LockMenuKind kind = LockMenuKind::Networked;
    bool hiddenEntry = false;  // "设置功能密码" was added (managers only)
};

struct LockMenuValues {
    std::string lockNo;
    std::string name;  // "remark_name", else "lock_name"
    std::string address;
};

inline constexpr const char* kLeaveLockMarker = "退出门锁";
inline constexpr const char* kDeleteLockTitle = "删除门锁";
inline constexpr const char* kFunctionPasswordTitle = "设置功能密码";

// The sections as shown: 5 for a networked lock's manager, 3 for its member, 4 on a Bluetooth-only
// lock for everybody.
std::vector<std::vector<LockSettingRow>> lockSettingRows(const LockMenuChoice& choice,
                                                         const LockMenuValues& values);
