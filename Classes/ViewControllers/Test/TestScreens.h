#pragma once
// The tester's screens.

// Registers the tester's lock list, its test menu, the unlock counters, the test-data page, the
// connection and history reading tests and the installer's form.
void registerTestScreens();
