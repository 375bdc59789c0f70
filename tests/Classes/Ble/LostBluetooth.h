#pragma once
// The states in which the phone's Bluetooth goes from under a run, with the alert the lock link shows
// when one refuses a connection.

#include <vector>

#include "Platform/Bluetooth/Types.h"

namespace ble_test {

struct LostBluetooth {
    const char* name;
    platform::bt::ManagerState state;
    const char* alert;
};
inline const std::vector<LostBluetooth> kLostBluetooth = {
    {"off", platform::bt::ManagerState::PoweredOff, "请到\"设置->蓝牙\"中打开蓝牙"},
    {"unknown", platform::bt::ManagerState::Unknown, "蓝牙服务出现异常，请稍后重试"},
    {"resetting", platform::bt::ManagerState::Resetting, "蓝牙服务出现异常，请稍后重试"},
};

}  // namespace ble_test
