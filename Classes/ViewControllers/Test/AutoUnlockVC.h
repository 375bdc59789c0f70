#pragma once
// The connection test: asks for a lock address each time it has appeared, then each tap of "连接测试"
// finds and connects that lock, counts the attempt as connected or not, holds the link 3 seconds and
// ends the attempt keeping it. With the unlock-test repetition on and an interval stored, the attempts
// repeat, spaced by the interval, up to the stored number; a tap after the run has gone past that
// number starts counting afresh.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/ViewControllers/Test/AutoUnlockConnectTest.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Platform/UIKit/Controls.h"

class AutoUnlockVC : public TestToolViewController {
  public:
    static constexpr const char* kTitle = "连接测试";
    static constexpr const char* kAskTitle = "设置要连接的ip";
    static constexpr const char* kAskFirstTitle = "请先设置要连接的ip";
    static constexpr const char* kRepeatRefused = "开锁间隔不能低于5秒";
    static constexpr double kHoldSeconds = 3;

    LOCKAPP_SCREEN(AutoUnlockVC);
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The address question ("取消" pops the screen).
    void setConnectDeviceIpString();
    // One attempt (the sender is not used).
    void buttonClicked(platform::ui::Control& sender) override;
    void resetDelayAutoUnlock();
    void startDelayAutoUnlockConnect();

    const AutoUnlockConnectTestPtr& vcModel() const { return vcModel_; }

    std::optional<std::string> ipString;
    platform::ui::ButtonPtr connectButton;
    platform::ui::LabelPtr countTimeLabel;
    std::uint64_t succTime = 0;
    std::uint64_t failTime = 0;
    std::uint64_t currentAutoUnlockConnectTime = 0;

  protected:
    std::string barTitle() const override { return kTitle; }

  private:
    // The question of the address, with the one button given or "取消" and "确定".
    void askForIpString(const std::string& title, bool withCancel);
    void attemptReported(bool connected);

    AutoUnlockConnectTestPtr vcModel_;
};
