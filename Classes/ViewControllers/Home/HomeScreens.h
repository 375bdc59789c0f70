#pragma once
// The screens of the device list, the lock home and its tabs, the records and the older home screens.

// Registers every screen of the folder under its class name.
void registerHomeScreens();
