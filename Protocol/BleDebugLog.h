#pragma once
// The Bluetooth layers' debug print: "[time BLE]: message" on standard error. Off unless the
// setting "bleDebugLog" is "1", and never in the production build. Lines name frames by code and
// length only; frame bytes and keys are never printed.

#include <string>

void BleDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace ble_debug {
bool enabled();
// The line as printed, without its newline (for tests).
std::string formatLine(const std::string& message);
}  // namespace ble_debug
