#pragma once
// Fills the registry of screen makers with the screens of every feature library, so the core (the
// launch, the session drop, the tab screens) and the terminal driver can make them by class name.

void registerScreenMakers();
