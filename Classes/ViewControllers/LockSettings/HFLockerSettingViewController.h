#pragma once
// The "设置" tab of a lock whose kind is not "1" (lock type 1): the networked lock's settings menu,
// with reminder, voice, one-time password and Wi-Fi rows (LockSettingMenuViewController.h).

#include "Classes/ViewControllers/LockSettings/LockSettingMenuViewController.h"

class HFLockerSettingViewController : public LockSettingMenuViewController {
  public:
    // Registers the maker under "HFLockerSettingViewController" (options "homeViewType", "lockerType").
    static void registerMaker();
    std::string className() const override { return "HFLockerSettingViewController"; }

  protected:
    LockMenuKind menuKind() const override { return LockMenuKind::Networked; }
};
