#pragma once
// The screens of the device list.

// Registers the device list, the lock search and the first-used choice.
void registerDeviceListScreens();
