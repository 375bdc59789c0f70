#pragma once
// The screens of the application and firmware updates.

// Registers every screen of the folder under its class name.
void registerUpdateScreens();
