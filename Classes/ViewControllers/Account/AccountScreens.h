#pragma once
// The account screens: login, registration, the password and number changes, the user centre, the
// gesture and fingerprint settings, the help and legal pages.

// Registers every screen of the folder under its class name.
void registerAccountScreens();
