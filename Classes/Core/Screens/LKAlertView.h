#pragma once
// The application's own alert and message panel. It lives in a window of its own above everything
// (level 3000): a dimmed gradient cover over the whole screen (it blocks every touch while the alert
// is up) and a rounded panel with a title, a message and any number of buttons, placed at the top,
// in the centre or at the bottom, coming and going with a pop, push or fade animation.
//
// Every use in the application is the bottom message:
//   auto alert = LKAlertView::create(text, "", {}, "", {});
//   alert->showAtPoization(LKAlertView::kPositionBottom, LKAlertView::kStyleFade);
//   alert->dismissWith(LKAlertView::kStyleFade, 2.0, finish);
// The alert keeps itself alive (through its animations and its pending dismissal) until its
// dismissal has finished; the creator need not hold it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/SharedSelf.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Layer.h"

class LKAlertView;

// Every operation is optional. Button indexes: other titles first, the cancel title last, except in
// a row of two with a cancel button, where the cancel button (left) is 0.
class LKAlertViewDelegate {
  public:
    virtual ~LKAlertViewDelegate() = default;
    // None: the system blue.
    virtual std::optional<platform::ui::Color> alertViewButtonBackgroundColorAtIndex(LKAlertView&,
                                                                                     std::int64_t) {
        return std::nullopt;
    }
    // None: white.
    virtual std::optional<platform::ui::Color> alertViewButtonTitleColorAtIndex(LKAlertView&, std::int64_t) {
        return std::nullopt;
    }
    virtual void alertViewDismissClickedAtIndex(LKAlertView&, std::int64_t) {}
};

// The radial dimming under the panel: lightly dark in the middle, darker at the edges.
class LKWindowOverlay : public platform::ui::View {
  public:
    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;
};

class LKAlertView : public platform::ui::AnimationDelegate, public platform::SharedSelf<LKAlertView> {
  public:
    static constexpr std::int64_t kPositionTop = 0, kPositionCenter = 1, kPositionBottom = 2;
    static constexpr std::int64_t kStylePop = 0, kStylePush = 1, kStyleFade = 2;
    static constexpr platform::ui::WindowLevel kWindowLevel = 3000;
    static constexpr double kAnimationDuration = 0.5;

    // `initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:`; an empty cancel title
    // means none. The window is made key and visible at once, transparent until shown.
    static std::shared_ptr<LKAlertView> create(const std::string& title, const std::string& message,
                                               std::weak_ptr<LKAlertViewDelegate> delegate,
                                               const std::string& cancelButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles);

    // Centre, pop.
    void show();
    // Position 0 top, 1 centre, 2 bottom; style 0 pop, 1 push, 2 fade (any other style: fade).
    void showAtPoization(std::int64_t position, std::int64_t style);
    // Pop, at once.
    void dismiss();
    // The dismiss animation starts `delay` seconds after the show animation has ended (or after the
    // call, once shown); `finish` runs after it, once.
    void dismissWith(std::int64_t style, double delay, std::function<void()> finish = nullptr);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::weak_ptr<LKAlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<LKAlertViewDelegate> d) { delegate_ = std::move(d); }
    const platform::ui::Color& textColor() const { return textColor_; }
    void setTextColor(const platform::ui::Color& c);
    const platform::ui::Color& contentViewColor() const { return contentViewColor_; }
    void setContentViewColor(const platform::ui::Color& c);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim);
    std::int64_t textAlignent() const { return textAlignent_; }
    void setTextAlignent(std::int64_t alignment);
    std::int64_t buttonAlignent() const { return buttonAlignent_; }
    void setButtonAlignent(std::int64_t alignment);
    platform::ui::Size minContentSize() const { return minContentSize_; }
    void setMinContentSize(platform::ui::Size size);
    std::int64_t animationStyle() const { return animationStyle_; }
    void setAnimationStyle(std::int64_t style) { animationStyle_ = style; }
    std::int64_t pushAnimationDirection() const { return pushAnimationDirection_; }
    void setPushAnimationDirection(std::int64_t d) { pushAnimationDirection_ = d; }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }

    // The view tree, for the screens' tests; none once the alert has gone.
    const platform::ui::WindowPtr& window() const { return window_; }
    const platform::ui::ViewPtr& coverView() const { return cover_; }
    const std::shared_ptr<LKWindowOverlay>& overlayView() const { return overlay_; }
    const platform::ui::ViewPtr& contentView() const { return contentView_; }
    const platform::ui::ViewPtr& panelView() const { return panelView_; }
    const platform::ui::LabelPtr& titleLabel() const { return titleLabel_; }
    const platform::ui::LabelPtr& messageLabel() const { return messageLabel_; }
    // The buttons by index.
    platform::ui::ButtonPtr buttonAtIndex(std::int64_t index) const;

    void animationDidStop(platform::ui::Animation& animation, bool finished) override;

    LKAlertView() = default;

  private:
    void loadSubViews();
    void initizalSubViews();
    void layoutTexts(double& width, double& height);
    void addButtonsWithContentSize(double width, double height);
    // A centred text of the content view, sized to fit the width; none for an empty text.
    platform::ui::LabelPtr addLabel(const std::string& text, double size, double width) const;
    void placeContentView(std::int64_t position);
    void runAnimation(std::int64_t style, bool showing);
    void startPendingDismissal();
    void btnClicked(std::int64_t index);
    void clearWindow();

    std::string title_, message_;
    std::weak_ptr<LKAlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancelButton_ = false;
    platform::ui::Color textColor_ = platform::ui::Color::black();
    platform::ui::Color contentViewColor_ = platform::ui::Color::white(0.6);
    bool dimBackground_ = true;
    std::int64_t textAlignent_ = 0;
    std::int64_t buttonAlignent_ = 0;
    platform::ui::Size minContentSize_;
    std::int64_t animationStyle_ = kStylePop;
    std::int64_t pushAnimationDirection_ = 3;
    bool showFinished_ = false;
    std::function<void()> pendingDismissal_;
    std::function<void()> dismissalCallback_;
    platform::RunLoop::TimerId dismissalTimer_ = 0;

    platform::ui::WindowPtr window_;
    platform::ui::ViewPtr cover_;
    std::shared_ptr<LKWindowOverlay> overlay_;
    platform::ui::ViewPtr backgroundView_;
    platform::ui::ViewPtr contentView_;
    platform::ui::ViewPtr panelView_;
    platform::ui::LabelPtr titleLabel_, messageLabel_;
};
