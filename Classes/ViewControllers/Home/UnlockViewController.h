#pragma once
// The older screen that opens one lock: its name, a large unlock button and a button to the lock's
// details. The opening runs through its own UnlockVCModel; when it has ended the screen closes, unless
// the loop-test settings ask for more rounds. HFMorvaneHomeViewCtr adds the menu of the lock
// management list (view type 1) or a back item.

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Home/LockTabMenu.h"
#include "Classes/ViewControllers/Home/UnlockVCModel.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/MaterialControls.h"

class UnlockViewController : public BaseViewController {
  public:
    static constexpr const char* kLockDetailsTitle = "门锁详情";
    static constexpr const char* kHandOverTitle = "移交门锁";
    static constexpr const char* kLoopExitTitle = "循环测试中是否退出?";

    std::string className() const override { return "UnlockViewController"; }
    ~UnlockViewController() override;

    const std::shared_ptr<MainDataModel>& lockDataModel() const { return lockDataModel_; }
    // Also refreshes the title.
    void setLockDataModel(std::shared_ptr<MainDataModel> lock);
    // The lock's user remark, else its remark, else its name; none without a lock.
    static std::string titleFor(const MainDataModel* lock);
    void setNavigationTitle();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void unlockButtonClicked(platform::ui::Control& sender);
    void enterLockInfoButtonClicked(platform::ui::Control& sender);
    void leftBackButtonClicked(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override;

    // --- The loop test.
    void resetDelayAutoUnlock();
    void startDelayAutoUnlock();
    void startExecAutoUnlock();
    // False (with the exit question) while a loop test is under way.
    bool isCanBack();

    const std::shared_ptr<UnlockVCModel>& unlockVCModel() const { return unlockVCModel_; }
    const std::shared_ptr<KeyCMDModel>& currentKeyCommandModel() const { return currentKeyCommandModel_; }
    unsigned currentAutoUnlockTime = 0;

    platform::ui::ViewPtr navigationBarView;
    platform::ui::ImageViewPtr navigationBottomLineView;
    double BottomLineViewHeightConstant = 1;
    platform::ui::ButtonPtr unlockButton, leftBackButton;
    platform::ui::MaterialButtonPtr enterLockInfoButton;
    platform::ui::LabelPtr titleLabel;

  private:
    void createViews();
    std::shared_ptr<MainDataModel> lockDataModel_;
    std::shared_ptr<UnlockVCModel> unlockVCModel_;
    std::shared_ptr<KeyCMDModel> currentKeyCommandModel_;
    platform::RunLoop::TimerId autoUnlockTimer_ = 0;
};

class HFMorvaneHomeViewCtr : public UnlockViewController, public LKPopoverControllerDelegate {
  public:
    std::string className() const override { return "HFMorvaneHomeViewCtr"; }

    std::int64_t viewType = 0;
    platform::ui::ButtonPtr moreButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void moreActionButtonClicked(platform::ui::Control& sender);
    void backBUttonClicked(platform::ui::Control& sender);
    // 0 the device list, 1 (the menu's "系统设置") and 2 the system settings; others nothing.
    void popViewSelectedAtIndex(std::int64_t index);
    // The popover held (a tap outside closes it but it stays held until the button is tapped).
    const std::shared_ptr<LockTabMenu>& menu() const { return menu_; }

    void lkPopoverControllerDidDismissPopover(LKPopoverViewController&) override {}

  private:
    std::shared_ptr<LockTabMenu> menu_;
};
