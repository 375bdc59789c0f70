#pragma once
// The least of the screens that the lock's tab screen and the home screen open before their own
// features are built: a titled page with the self-drawn bar (and a back button when it was pushed).
// Each keeps the settings its openers give it.

#include <cstdint>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"

class HFTabPlaceholderViewCtr : public HFBaseViewController {
  public:
    explicit HFTabPlaceholderViewCtr(std::string title) : pageTitle_(std::move(title)) {}

    void viewDidLoad() override;
    void buttonClicked(platform::ui::Control& sender) override;

    std::int64_t homeViewType() const { return homeViewType_; }
    void setHomeViewType(std::int64_t type) { homeViewType_ = type; }
    std::int64_t lockerType() const { return lockerType_; }
    void setLockerType(std::int64_t type) { lockerType_ = type; }
    bool isFromFirstUsedLocker() const { return isFromFirstUsedLocker_; }
    void setIsFromFirstUsedLocker(bool from) { isFromFirstUsedLocker_ = from; }

  private:
    std::string pageTitle_;
    std::int64_t homeViewType_ = 0, lockerType_ = 0;
    bool isFromFirstUsedLocker_ = false;
};

// Members of a lock of kind "1" and of every other lock (tab "管理").
class HFBleMenebersViewController : public HFTabPlaceholderViewCtr {
  public:
    HFBleMenebersViewController() : HFTabPlaceholderViewCtr("管理") {}
};
class HFMenebersViewController : public HFTabPlaceholderViewCtr {
  public:
    HFMenebersViewController() : HFTabPlaceholderViewCtr("管理") {}
};
// Settings of a lock of kind "1" and of every other lock (tab "设置").
class HFMorvaneSettingViewCtr : public HFTabPlaceholderViewCtr {
  public:
    HFMorvaneSettingViewCtr() : HFTabPlaceholderViewCtr("设置") {}
};
class HFLockerSettingViewController : public HFTabPlaceholderViewCtr {
  public:
    HFLockerSettingViewController() : HFTabPlaceholderViewCtr("设置") {}
};
class HFSystemSettingViewCtr : public HFTabPlaceholderViewCtr {
  public:
    HFSystemSettingViewCtr() : HFTabPlaceholderViewCtr("系统设置") {}
};
class HFWIFISettingHelpViewCtr : public HFTabPlaceholderViewCtr {
  public:
    HFWIFISettingHelpViewCtr() : HFTabPlaceholderViewCtr("添加WIFI") {}
};
// The older tab screen's tabs.
class SummarizeViewController : public HFTabPlaceholderViewCtr {
  public:
    SummarizeViewController() : HFTabPlaceholderViewCtr("概述") {}
};
class KeyViewController : public HFTabPlaceholderViewCtr {
  public:
    KeyViewController() : HFTabPlaceholderViewCtr("管理") {}
};
class SettingViewController : public HFTabPlaceholderViewCtr {
  public:
    SettingViewController() : HFTabPlaceholderViewCtr("设置") {}
};
