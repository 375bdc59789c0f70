// The SMS composer stand-in: what a screen gave it, and its three endings.

#include <gtest/gtest.h>

#include "Platform/Services/MessageComposer.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace platform;

namespace {
// Notes each result in order and dismisses the composer without animation, so the screen is free
// for the next one as soon as a result is in.
class Recorder : public MessageComposeViewControllerDelegate {
  public:
    std::vector<MessageComposeResult> results;
    void messageComposeViewController(MessageComposeViewController& c, MessageComposeResult r) override {
        results.push_back(r);
        c.dismiss(false);
    }
};
}  // namespace

class MessageComposerTest : public uikit_test::UIKitTest {};

TEST_F(MessageComposerTest, RecordsWhatItWasGivenAndReportsEachResult) {
    EXPECT_TRUE(MessageComposeViewController::canSendText());
    // It stays false for the rest of the test, yet composers are still created and presented. The
    // flag is an answer for the screen to ask for, not a lock on the composer.
    MessageComposeViewController::setCanSendText(false);
    EXPECT_FALSE(MessageComposeViewController::canSendText());

    auto screen = ui::ViewController::create();
    show(screen);
    auto recorder = std::make_shared<Recorder>();
    for (auto result :
         {MessageComposeResult::Cancelled, MessageComposeResult::Sent, MessageComposeResult::Failed}) {
        auto composer = MessageComposeViewController::create();
        composer->recipients = {"13800000000", "13900000000"};
        composer->body = "密码 123456";
        composer->messageComposeDelegate = recorder;
        screen->present(composer, false);
        // The title is set after presenting, on the composer's top controller, and composerTitle
        // has to pick it up from there.
        composer->topViewController()->navigationItem.title = "一次性密码";
        EXPECT_EQ(composer->composerTitle(), "一次性密码");
        auto dump = ui.dump();
        EXPECT_NE(dump.find("13800000000, 13900000000"), std::string::npos) << dump;
        EXPECT_NE(dump.find("密码 123456"), std::string::npos);
        // The two endings a user can choose go through their buttons, while the failure is
        // reported by calling finish directly.
        if (result == MessageComposeResult::Failed)
            composer->finish(result);
        else
            ASSERT_TRUE(ui.tap(result == MessageComposeResult::Sent ? "发送" : "取消")) << ui.error();
        // Each pass has a new composer, so its own list holds one result, while the shared
        // recorder gathers all three.
        EXPECT_EQ(composer->results(), std::vector<MessageComposeResult>{result});
        EXPECT_FALSE(screen->presentedViewController());
    }
    EXPECT_EQ(recorder->results,
              (std::vector<MessageComposeResult>{MessageComposeResult::Cancelled, MessageComposeResult::Sent,
                                                 MessageComposeResult::Failed}));
}
