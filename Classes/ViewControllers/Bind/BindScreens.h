#pragma once
// The screens of adding a lock.

namespace bind_screens {
// The side margin of the add-lock screens.
inline constexpr double kMargin = 15;
}  // namespace bind_screens

// Registers the add-lock help pages, the lock search and the lock-added screen, and the older flow's
// start and result screens.
void registerBindScreens();
