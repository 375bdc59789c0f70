#pragma once
// The service's own help and about pages, GET without a session: "vdr/qa/about_us.html" (the
// brand), "vdr/qa/flock.html" (help for the newer locks) and "vdr/qa/block.html" (help for
// Bluetooth-only locks). Short HTML pages, each with its title.

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kAboutPageTitle = "岚启门锁简介";
inline constexpr const char* kLockHelpPageTitle = "岚启门锁使用帮助";
inline constexpr const char* kBleLockHelpPageTitle = "蓝牙门锁使用帮助";

void addQaPageRoutes(LockService& service);

}  // namespace lockservice
