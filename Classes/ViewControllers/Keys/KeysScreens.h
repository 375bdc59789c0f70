#pragma once
// The screens of members, keys and their cards.

// Registers every screen of the folder under its class name.
void registerKeysScreens();
