#pragma once
// The screens of a lock's settings: the menus, deletion, hand-over, clock, reminders, address and Wi-Fi.

// Registers every screen of the folder under its class name.
void registerLockSettingsScreens();
