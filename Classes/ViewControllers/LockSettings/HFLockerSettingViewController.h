#pragma once
// The "设置" tab of a lock whose kind is not "1" (lock type 1): the networked lock's settings menu,
// with reminder, voice, one-time password and Wi-Fi rows (LockSettingMenuViewController.h).

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/LockSettings/LockSettingMenuViewController.h"

class HFLockerSettingViewController : public LockSettingMenuViewController {
  public:
    // Made by name (options "homeViewType", "lockerType").
    static std::shared_ptr<HFLockerSettingViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFLockerSettingViewController);

  protected:
    LockMenuKind menuKind() const override { return LockMenuKind::Networked; }
};
