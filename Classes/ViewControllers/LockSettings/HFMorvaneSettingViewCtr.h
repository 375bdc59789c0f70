#pragma once
// The "设置" tab of a lock of kind "1" (lock type 0): the Bluetooth-only lock's settings menu, the
// networked menu's twin without reminder, voice, one-time password or Wi-Fi rows and with the
// Bluetooth-only screens behind its rows (LockSettingMenuViewController.h).

#include "Classes/ViewControllers/LockSettings/LockSettingMenuViewController.h"

class HFMorvaneSettingViewCtr : public LockSettingMenuViewController {
  public:
    // Registers the maker under "HFMorvaneSettingViewCtr" (options "homeViewType", "lockerType").
    static void registerMaker();
    std::string className() const override { return "HFMorvaneSettingViewCtr"; }

  protected:
    LockMenuKind menuKind() const override { return LockMenuKind::BluetoothOnly; }
};
