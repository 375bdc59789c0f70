#pragma once
// Registers the older home list, the older summary tab, the older unlock screen and its menu variant
// (options "lockDataModel": the lock's fields, "viewType"), the lock management list and the
// proximity switch.

void registerOlderHomeScreens();
