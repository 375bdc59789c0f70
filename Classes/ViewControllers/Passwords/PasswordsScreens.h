#pragma once
// The screens of door passwords, one-time passwords and door cards.

// Registers every screen of the folder under its class name.
void registerPasswordsScreens();
