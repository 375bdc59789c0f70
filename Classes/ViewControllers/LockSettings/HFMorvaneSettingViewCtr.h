#pragma once
// The "设置" tab of a lock of kind "1" (lock type 0): the Bluetooth-only lock's settings menu, the
// networked menu's twin without reminder, voice, one-time password or Wi-Fi rows and with the
// Bluetooth-only screens behind its rows (LockSettingMenuViewController.h).

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/LockSettings/LockSettingMenuViewController.h"

class HFMorvaneSettingViewCtr : public LockSettingMenuViewController {
  public:
    // Made by name (options "homeViewType", "lockerType").
    static std::shared_ptr<HFMorvaneSettingViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFMorvaneSettingViewCtr);

  protected:
    LockMenuKind menuKind() const override { return LockMenuKind::BluetoothOnly; }
};
