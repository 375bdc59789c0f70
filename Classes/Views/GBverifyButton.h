#pragma once
// The "获取验证码" button of the account screens. It is never shown itself: it puts a real button
// and a countdown label into a container view. The screen sends its SMS-code request on every tap
// and calls startGetMessage() once the request has succeeded; the label then counts down 120
// seconds. The start of the last countdown is kept in the user preferences, so the 120-second
// throttle holds across screens and launches; it holds back the countdown, never the request.

#include <memory>
#include <string>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIKit.h"

class GBverifyButton : public platform::ui::Button {
  public:
    static constexpr const char* kEnterAgainKey = "GBVerifyEnterAgain";
    static constexpr const char* kMessageTimeKey = "getMessageTime";
    static constexpr int kCountdownSeconds = 120;

    // The inner button's action fires on touch-down.
    static std::shared_ptr<GBverifyButton> create(const platform::ui::Rect& frame,
                                                  const platform::ui::ViewPtr& container,
                                                  platform::ui::Control::Action action);
    ~GBverifyButton() override;

    // After a successful request: stores the start and starts the countdown, unless 120 seconds or
    // fewer have passed since the stored start of the last one; then the alert
    // "您的操作过于频繁请稍后再试" shows instead and the stored start stays. True when it started.
    bool startGetMessage();
    void colseTimer();

    void setFrame(const platform::ui::Rect& frame) override;
    void setTitleColor(std::optional<platform::ui::Color> color, unsigned state = platform::ui::StateNormal);
    void setBackgroundColor(std::optional<platform::ui::Color> color) override;
    void setBackgroundImage(platform::ui::ImagePtr image, unsigned state = platform::ui::StateNormal);
    void setTitleFont(const platform::ui::Font& font);
    void setLayColor(const platform::ui::Color& color);
    void setEnabled(bool enabled) override;

    int timeCount() const { return timeCount_; }
    const platform::ui::ButtonPtr& get_verifyButton() const { return button_; }
    const platform::ui::LabelPtr& tipLabel() const { return tipLabel_; }
    bool isCounting() const { return timer_ != nullptr && !tipLabel_->isHidden(); }

    GBverifyButton() = default;

  private:
    bool throttled() const;
    void createUI();
    void readSecond();
    void dealTimer();

    int timeCount_ = kCountdownSeconds;
    std::shared_ptr<platform::LoopTimer> timer_;
    std::weak_ptr<platform::ui::View> container_;
    platform::ui::Control::Action action_;
    platform::ui::ButtonPtr button_;
    platform::ui::LabelPtr tipLabel_;
    platform::ui::Rect frame_;
};
using GBverifyButtonPtr = std::shared_ptr<GBverifyButton>;
