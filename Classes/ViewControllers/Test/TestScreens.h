#pragma once
// The tester's screens.

// Registers the tester's lock list, its test menu, the unlock counters and the test-data page.
void registerTestScreens();
