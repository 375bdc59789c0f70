#pragma once
// The SMS composer: a stand-in for the phone's message composer. A screen fills in recipients and
// body, presents it and sets the title of its top screen; the user (or a test) finishes it as
// cancelled, sent or failed, and the delegate is told. Nothing is sent anywhere. Its screen shows
// the recipients and the body, with "取消" and "发送" in the bar.

#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/ViewController.h"

namespace platform {

class MessageComposeViewController;

// Whether the device can send text messages is a setting: "0" means no, anything else yes.
inline constexpr const char* kTextMessagesSetting = "textMessagesAvailable";

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
  public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewController(MessageComposeViewController& controller,
                                              MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ui::NavigationController {
  public:
    static std::shared_ptr<MessageComposeViewController> create();
    // Whether the device can send text messages (the setting; yes unless set otherwise).
    static bool canSendText();
    static void setCanSendText(bool can);

    std::vector<std::string> recipients;
    std::string body;
    std::weak_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate;
    // The title the presenting screen gave the composer's top screen.
    std::string composerTitle() const;
    // The results this composer reported, in order (a composer normally reports one).
    const std::vector<MessageComposeResult>& results() const { return results_; }

    // Ends composing with a result, as the user's choice would; the delegate dismisses.
    void finish(MessageComposeResult result);

    LOCKAPP_SCREEN(MessageComposeViewController);
    MessageComposeViewController() = default;

  private:
    std::vector<MessageComposeResult> results_;
};

}  // namespace platform
