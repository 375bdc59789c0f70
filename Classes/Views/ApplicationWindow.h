#pragma once
// The application's own window (the one the screens live in), for the sheets and overlays that
// lay themselves over it: the key window when it is of the normal level, else the first visible
// window of the normal level. None when the application shows no window.

#include "Platform/UIKit/UIKit.h"

platform::ui::WindowPtr applicationWindow();
