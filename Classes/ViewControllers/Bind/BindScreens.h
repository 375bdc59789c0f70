#pragma once
// The screens of adding a lock.

// Registers the add-lock help pages, the lock search and the lock-added screen.
void registerBindScreens();
