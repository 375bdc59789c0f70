#pragma once
// The system alerts: the alert controller (alert and action-sheet styles, presented from a
// screen), and the older alert view and action sheet (shown in a window of their own, answering
// with button indexes). Each builds real labels and buttons, so the dump shows them and the
// driver presses them by title like any other button.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/ViewController.h"

namespace platform::ui {

class AlertController;

class AlertAction {
  public:
    enum class Style { Default, Cancel, Destructive };
    static std::shared_ptr<AlertAction> make(std::string title, Style style = Style::Default,
                                             std::function<void(AlertAction&)> handler = {});
    std::string title;
    Style style = Style::Default;
    bool enabled = true;
    std::function<void(AlertAction&)> handler;
};
using AlertActionPtr = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
  public:
    enum class Style { ActionSheet, Alert };
    static std::shared_ptr<AlertController> create(std::string title, std::string message,
                                                   Style style = Style::Alert);

    std::string title, message;
    Style preferredStyle() const { return style_; }
    void addAction(const AlertActionPtr& action);
    const std::vector<AlertActionPtr>& actions() const { return actions_; }
    // Adds a text field, shown under the message; `configure` may set it up.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<TextFieldPtr>& textFields() const { return fields_; }
    // Presses an action as a tap on its button would: the alert is dismissed (animated) and the
    // action's handler runs when the dismissal has finished.
    bool press(const AlertActionPtr& action);

    void loadView() override;
    // Closed without an answer (by its owner), it holds no tap.
    void viewDidDisappear(bool animated) override;
    std::optional<WindowLevel> presentationWindowLevel() const override { return kWindowLevelPresentedAlert; }
    LOCKAPP_SCREEN(AlertController);

    explicit AlertController(Style style = Style::Alert);

  private:
    Style style_;
    std::vector<AlertActionPtr> actions_;
    std::vector<TextFieldPtr> fields_;
    bool pressed_ = false;
    platform::tap_work::Token tap_;  // the tap whose work made it, until it is answered
};
using AlertControllerPtr = std::shared_ptr<AlertController>;

// The shared part of the older alert view and action sheet: a list of button titles, a cancel
// (and destructive) index, a window of alert level while shown, and a delegate told the index.
class LegacyAlert : public std::enable_shared_from_this<LegacyAlert> {
  public:
    class Delegate {
      public:
        virtual ~Delegate() = default;
        virtual void clickedButtonAtIndex(LegacyAlert&, int) {}
        virtual void willDismissWithButtonIndex(LegacyAlert&, int) {}
        virtual void didDismissWithButtonIndex(LegacyAlert&, int) {}
        virtual void alertCancel(LegacyAlert&) {}
    };
    virtual ~LegacyAlert();

    std::string title, message;
    std::weak_ptr<Delegate> delegate;
    // Runs after the delegate when the alert has gone, with the index of the button that closed it
    // (the callback-based alert facility).
    std::function<void(int)> onDismiss;
    int tag = 0;

    int addButton(const std::string& title);
    std::string buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    int cancelButtonIndex = -1;
    int destructiveButtonIndex = -1;
    int firstOtherButtonIndex = -1;
    bool isVisible() const { return window_ != nullptr; }
    // Closes the alert as if that button were pressed: the delegate hears will/did dismiss (but
    // not clicked).
    void dismissWithClickedButtonIndex(int index, bool animated);
    // A button pressed: clicked, then the dismissal.
    void press(int index);
    const WindowPtr& window() const { return window_; }

  protected:
    // Shows the panel in a new window above everything; the alert is kept alive meanwhile (until the
    // single instances are dropped, at the latest).
    void showPanel(const std::string& role);
    std::vector<std::string> buttons_;
    std::vector<TextFieldPtr> fields_;

  private:
    WindowPtr window_;
    platform::tap_work::Token tap_;  // the tap whose work showed it, until it has gone
};

class AlertView : public LegacyAlert {
  public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };
    // Buttons: the cancel title first (index 0) when given, then the others.
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             std::weak_ptr<Delegate> delegate = {}, std::string cancel = {},
                                             std::vector<std::string> others = {});
    Style alertViewStyle = Style::Default;
    TextFieldPtr textFieldAtIndex(int index);
    void show();
};
using AlertViewPtr = std::shared_ptr<AlertView>;

class ActionSheet : public LegacyAlert {
  public:
    // Buttons: the destructive title first when given, then the others, then the cancel title.
    static std::shared_ptr<ActionSheet> create(std::string title, std::weak_ptr<Delegate> delegate = {},
                                               std::string cancel = {}, std::string destructive = {},
                                               std::vector<std::string> others = {});
    void showInView(const ViewPtr& view);
};
using ActionSheetPtr = std::shared_ptr<ActionSheet>;

// Builds the panel of an alert: title, message, fields and one button per title, in a view that
// covers `bounds` (so touches below are blocked). `pressed` gets the button's index.
ViewPtr makeAlertPanel(const Rect& bounds, const std::string& role, const std::string& title,
                       const std::string& message, const std::vector<TextFieldPtr>& fields,
                       const std::vector<std::string>& buttons, std::function<void(int)> pressed);

}  // namespace platform::ui
