/*
 * Declares a feedback screen that is its own text view delegate, so the begin and end editing
 * callbacks arrive at the same object that holds the controls. The texts it shows are kept here as
 * constants. Leaving goes through one method whichever back control was used.
 */
#pragma once
// The simpler feedback form: a text view with a prompt and a confirm button that thanks the user.
// The text goes nowhere.

#include <memory>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/MaterialControls.h"

class HFFeedBackViewController : public HFBaseViewController, public platform::ui::TextViewDelegate {
  public:
    // These strings are constexpr members, so they can be read without making the screen.
    static constexpr const char* kTitle = "意见反馈";
    static constexpr const char* kPrompt = "请输入意见:";
    static constexpr const char* kThanksTitle = "意见提示成功";
    static constexpr const char* kThanksMessage = "我们会及时处理，多谢！";

    LOCKAPP_SCREEN(HFFeedBackViewController);
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void createViews();

    void textViewDidBeginEditing(platform::ui::TextView& textView) override;
    void textViewDidEndEditing(platform::ui::TextView& textView) override;

    void enterAction(platform::ui::Control& sender);
    // This and leftBarAction both forward to backAction, so a change to how the screen closes
    // belongs there.
    void leftButtonClicked(platform::ui::Control& sender) { backAction(sender); }
    void backAction(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override { backAction(sender); }

    platform::ui::ViewPtr backView, navBarView;
    platform::ui::TextViewPtr feedbackTextVIew;
    platform::ui::MaterialButtonPtr enterButton;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
};
