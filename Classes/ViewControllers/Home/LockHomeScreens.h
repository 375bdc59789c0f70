#pragma once
// Registers the screen makers of the lock's tab screen and its home screen. Options: "homeViewType",
// "lockerType" (the home screen), "lockType" (the tab screen).

void registerLockHomeScreens();
