#pragma once
// The older add-lock flow's three result screens, pushed over the progress screen by its bind run:
// success ("绑定成功"), failure ("绑定失败") and a lock installed already ("门锁已被绑定"), each with
// "确定". "确定" and the own bar's back button leave the flow: success and already-added back to the
// home list (popToMainViewController), failure back to the progress screen to try again
// (popToBindProgressViewController). The navigation bar's back item pops one screen.

#include <memory>
#include <string>

#include "Classes/ViewControllers/Bind/AddLockerBaseViewController.h"

class AddLockerResultVC : public AddLockerBaseViewController {
  public:
    static constexpr const char* kEnsureTitle = "确定";

    platform::ui::MaterialButtonPtr ensureButton;
    platform::ui::LabelPtr messageLabel;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void ensureButtonClicked(platform::ui::Control& sender);
    void backButtonClicked(platform::ui::Control& sender) override;

  protected:
    // The result's text.
    virtual std::string message() const = 0;
    // Where "确定" and the own back button go.
    virtual void leave() { popToMainViewController(); }
};

class AddLockerSuccVC : public AddLockerResultVC {
  public:
    static constexpr const char* kMessage = "绑定成功";
    LOCKAPP_SCREEN(AddLockerSuccVC);

  protected:
    std::string message() const override { return kMessage; }
};

class AddLockerAlreadyAddedVC : public AddLockerResultVC {
  public:
    static constexpr const char* kMessage = "门锁已被绑定";
    LOCKAPP_SCREEN(AddLockerAlreadyAddedVC);

  protected:
    std::string message() const override { return kMessage; }
};

class AddLockerFailedVC : public AddLockerResultVC {
  public:
    static constexpr const char* kMessage = "绑定失败";
    LOCKAPP_SCREEN(AddLockerFailedVC);

    // Back to the first progress screen of the stack; with none, to the root.
    void popToBindProgressViewController();

  protected:
    std::string message() const override { return kMessage; }
    void leave() override { popToBindProgressViewController(); }
};
