#pragma once
// The tab screens the core builds itself.

// Registers every screen of the folder under its class name.
void registerCoreScreens();
