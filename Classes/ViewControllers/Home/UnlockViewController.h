#pragma once
// The older screen that opens one lock: its name, a large unlock button and a button to the lock's
// details. The opening runs through its own UnlockVCModel; when it has ended the screen closes, unless
// the loop-test settings ask for more rounds. HFMorvaneHomeViewCtr adds the menu of the lock
// management list (view type 1) or a back item.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/MaterialControls.h"

class UnlockViewController : public BaseViewController {
  public:
    static constexpr const char* kLockDetailsTitle = "门锁详情";
    static constexpr const char* kHandOverTitle = "移交门锁";
    static constexpr const char* kLoopExitTitle = "循环测试中是否退出?";

    LOCKAPP_SCREEN(UnlockViewController);
    // Made by name with the lock of "lockDataModel" (its text values), none without.
    static std::shared_ptr<UnlockViewController> fromOptions(const nlohmann::json& options);
    // The lock of "lockDataModel" in a maker's options, or none.
    static std::shared_ptr<MainDataModel> lockFromOptions(const nlohmann::json& options);
    ~UnlockViewController() override;

    const std::shared_ptr<MainDataModel>& lockDataModel() const { return lockDataModel_; }
    // Also refreshes the title.
    void setLockDataModel(std::shared_ptr<MainDataModel> lock);
    // The lock's name (lock_name::unlockTitle); none without a lock.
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
