#pragma once
// Registers the screen makers of the lock's tab screen, its home screen and the screens they open
// that other features have not built yet. Options: "homeViewType", "lockerType" (tabs),
// "lockType" (the tab screen), "isFromFirstUsedLocker".

void registerLockHomeScreens();
