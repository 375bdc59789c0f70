#pragma once
// The link layers' debug lines go through BleDebugLog (tag "BLE", standard error, off unless asked,
// never in the production build). Frames are named by length, never by their bytes.

#include <string>

#include "Protocol/BleDebugLog.h"

inline void bleLinkLog(const std::string& message) {
    BleDebugLog("%s", message.c_str());
}
