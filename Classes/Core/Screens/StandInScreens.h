#pragma once
// Registers a StandInViewController under the class name of every screen not built yet. A real
// maker registered under the same name wins, before or after this call.

void registerStandInScreens();
