#pragma once
// The program's own pop-ups: a content view (XTAlertView) shown centred in a window of its own at
// the alert level over a dimmed blank area (XTAlertController), and the one stack of pop-ups of
// the process (XTAlertControllerManager): showing a pop-up hides the one on screen, closing it
// shows the one beneath again.

#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/UIKit.h"

// The base of the pop-up contents. The hooks are empty; pop-ups override what they need.
class XTAlertView : public platform::ui::View {
  public:
    // The block a pop-up calls from its own buttons (button index, pop-up specific information).
    using ActionBlock = std::function<void(long index, const std::any& info)>;

    static std::shared_ptr<XTAlertView> create(const platform::ui::Rect& frame = {}) {
        return make<XTAlertView>(frame);
    }
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisAppear() {}
    virtual void viewDidDisAppear() {}
    virtual void setActionButtonClickedBlock(ActionBlock) {}

    XTAlertView() { role = "pop-up"; }
};
using XTAlertViewPtr = std::shared_ptr<XTAlertView>;

class XTAlertControllerDelegate {
  public:
    virtual ~XTAlertControllerDelegate() = default;
    virtual void alertControllerDidDimiss() {}
};

class XTAlertController : public platform::ui::ViewController,
                          public platform::ui::GestureRecognizerDelegate {
  public:
    // How long a pop-up takes to come up (`showFinish` runs its block then) and to go.
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.2;

    // None unless a content view is given.
    static std::shared_ptr<XTAlertController> initWithContentView(const platform::ui::ViewPtr& content);
    ~XTAlertController() override;

    void show() { showFinish(nullptr); }
    void showFinish(std::function<void()> finish);
    void dismiss() { dismissFinish(nullptr); }
    void dismissFinish(std::function<void()> finish);
    // Takes the window down at once: animations under way end unfinished, the delegate is not told.
    void takeDown();

    void setBlankAreaBackgroundColor(platform::ui::Color color);
    platform::ui::Color blankAreaBackgroundColor() const { return blankColor_; }
    bool clickBlankAreaToDismiss = false;
    bool isShowing() const { return showing_; }
    std::weak_ptr<XTAlertControllerDelegate> delegate;
    long currentInterfaceOrientation = 1;  // portrait

    const platform::ui::ViewPtr& contentAlertView() const { return contentView_; }
    const platform::ui::ViewPtr& contentBgView() const { return contentBgView_; }
    const platform::ui::WindowPtr& contentWindow() const { return contentWindow_; }
    const std::vector<platform::ui::ViewPtr>& inputViewsList() const { return inputViews_; }

    // Tap on the blank area and its filter.
    void tgrClicked(platform::ui::GestureRecognizer&);
    bool shouldReceiveTouch(platform::ui::GestureRecognizer&, const platform::ui::Touch& touch) override;

    LOCKAPP_SCREEN(XTAlertController);

    XTAlertController() = default;

  private:
    void findInputViewsForContentView();
    void addShadowLayerForClearBackgroundLayer();
    void keyboardWillShow(const platform::Notification& n);
    void keyboardWillHide();

    platform::ui::ViewPtr contentView_;
    platform::ui::ViewPtr contentBgView_;
    platform::ui::WindowPtr contentWindow_;
    std::vector<platform::ui::ViewPtr> inputViews_;
    platform::ui::Color blankColor_;
    bool showing_ = false;
};
using XTAlertControllerPtr = std::shared_ptr<XTAlertController>;

class XTAlertControllerManager : public std::enable_shared_from_this<XTAlertControllerManager> {
  public:
    static std::shared_ptr<XTAlertControllerManager> shareManager();
    // Takes the pop-up on screen down with the manager (its window holds its controller).
    ~XTAlertControllerManager();

    void showAlertView(const XTAlertViewPtr& view) { showAlertView(view, nullptr); }
    void showAlertView(const XTAlertViewPtr& view, std::function<void()> finish);
    void dismissFinish(std::function<void()> finish);
    // Takes every pop-up down at once (the one on screen is told it disappears).
    void closeAll();

    // The stack, bottom first, and the controller on screen (none when nothing is shown).
    const std::vector<XTAlertViewPtr>& alertViews() const { return alertViews_; }
    const XTAlertControllerPtr& alertController() const { return alertController_; }

  private:
    void showNewAlertView(const XTAlertViewPtr& view, std::function<void()> finish);
    std::vector<XTAlertViewPtr> alertViews_;
    XTAlertControllerPtr alertController_;
    bool observing_ = false;
};
