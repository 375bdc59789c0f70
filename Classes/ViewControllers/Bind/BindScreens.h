#pragma once
// The screens of adding a lock.

namespace bind_screens {
// The side margin of the add-lock screens.
inline constexpr double kMargin = 15;
}  // namespace bind_screens

// Registers every screen of the folder under its class name.
void registerBindScreens();
