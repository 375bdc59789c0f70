#pragma once
// The tester's screens.

// Registers every screen of the folder under its class name.
void registerTestScreens();
