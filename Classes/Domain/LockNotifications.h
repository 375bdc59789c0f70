#pragma once
// Notifications about a lock that one feature posts and another observes. The names are kept here
// rather than with the poster, so an observer needs no link to the posting feature.

// Posted when a bound lock should show in the lock list (and when one is deleted on the server),
// which reloads on it.
inline constexpr const char* kBindLockSuccessNotification = "bindLockSucessNotification";
// Posted when the current lock's remark name was edited; the lock's settings menus show the new name.
inline constexpr const char* kChangeLockerRemarkNameSuccessNotification =
    "ZKChangeLockerRemarkNameSuccessNotificationName";
// Posted when all of a lock's passwords were deleted; the members tab reloads.
inline constexpr const char* kPasswordsDeletedNotification = "ZKdelecPasswordsSuccessNotificationName";
