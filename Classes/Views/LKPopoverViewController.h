#pragma once
// The program's own popover: a panel with an arrow pointing at a button, laid over a screen's
// view, holding the view of a content controller (the menu tables). A tap anywhere outside the
// panel closes it. The panel is masked by LKArrowView, which draws the body and the arrow.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/UIKit/UIKit.h"

// Arrow directions: the side of the panel the arrow sits on.
enum LKPopoverArrowDirection : unsigned long long {
    LKPopoverArrowDirectionUp = 1,
    LKPopoverArrowDirectionDown = 2,
    LKPopoverArrowDirectionLeft = 4,
    LKPopoverArrowDirectionRight = 8,
};

// Draws the panel's shape (body and arrow) in opaque white; used as the panel's mask.
class LKArrowView : public platform::ui::View {
  public:
    static constexpr double kArrowHeight = 20;
    static constexpr double kArrowHalfBase = 11.547005383792516;  // 20 / √3: an equilateral arrow
    static constexpr double kCornerRadius = 5;

    unsigned long long popoverArrowDirection = LKPopoverArrowDirectionUp;
    // Where the arrow sits along its side: -1 its start, 0 the middle, 1 its end.
    double popoverArrowMiddleRate = 0;

    void draw(platform::ui::GraphicsContext& ctx, const platform::ui::Rect& rect) override;
    // Builds, keeps and returns the outline (the body edge between the arrow's base points left out).
    const platform::ui::Path& bezierPath();

    // The body rectangle, the apex and the two base points for the current direction and rate;
    // false for a direction that draws nothing.
    struct Shape {
        platform::ui::Rect body;
        platform::ui::Point apex, base1, base2;
    };
    std::optional<Shape> shape();

  private:
    platform::ui::Path path_;
};
using LKArrowViewPtr = std::shared_ptr<LKArrowView>;

class LKPopoverViewController;

class LKPopoverControllerDelegate {
  public:
    virtual ~LKPopoverControllerDelegate() = default;
    virtual bool lkPopoverControllerShouldDismissPopover(LKPopoverViewController&) { return true; }
    virtual void lkPopoverControllerDidDismissPopover(LKPopoverViewController&) {}
};

class LKPopoverViewController : public std::enable_shared_from_this<LKPopoverViewController>,
                                public platform::ui::GestureRecognizerDelegate {
  public:
    static constexpr double kEdgeMargin = 10;
    static constexpr double kAnimationDuration = 0.3;

    static std::shared_ptr<LKPopoverViewController> initWithContentViewController(
        const platform::ui::ViewControllerPtr& content);

    void setContentViewController(const platform::ui::ViewControllerPtr& content, bool animated = false);
    const platform::ui::ViewControllerPtr& contentViewController() const { return content_; }
    void setBackgroundColor(const platform::ui::Color& color);
    std::optional<platform::ui::Color> backgroundColor() const { return backgroundColor_; }
    void setShapeColor(const platform::ui::Color& color) { shapeColor_ = color; }
    // Never absent: the clear colour until set.
    platform::ui::Color shapeColor() const { return shapeColor_.value_or(platform::ui::Color::clear()); }
    void setPopoverContentSize(platform::ui::Size size, bool animated = false);
    platform::ui::Size popoverContentSize() const { return contentSize_; }
    std::weak_ptr<LKPopoverControllerDelegate> delegate;

    // `rect` is the wanted frame of the panel's body in the host view; the arrow strip is added
    // under it. The direction is taken as given (the popover neither chooses nor flips).
    void presentPopoverFromRect(const platform::ui::Rect& rect, const platform::ui::ViewPtr& inView,
                                unsigned long long direction, bool animated);
    void dismissPopoverAnimated(bool animated);
    unsigned long long popoverArrowDirection() const { return direction_; }

    const platform::ui::ViewPtr& view() const { return view_; }
    const platform::ui::ViewPtr& arrowView() const { return arrowView_; }
    const LKArrowViewPtr& arrowMaskView() const { return arrowMaskView_; }
    const platform::ui::ViewPtr& contentView() const { return contentView_; }
    const std::shared_ptr<platform::ui::ShapeLayer>& shapeLineLayer() const { return shapeLineLayer_; }
    platform::ui::ViewPtr baseViewForShow() const { return baseView_.lock(); }

    bool shouldReceiveTouch(platform::ui::GestureRecognizer&, const platform::ui::Touch& touch) override;

  private:
    LKPopoverViewController() = default;
    void resetSubViewPosizationAndFrameFromRect(const platform::ui::Rect& rect,
                                                const platform::ui::ViewPtr& inView,
                                                unsigned long long direction);
    void addBoundAnimationForView(const platform::ui::ViewPtr& view, bool show);
    void tellDismissed();

    platform::ui::ViewControllerPtr content_;
    std::optional<platform::ui::Color> backgroundColor_, shapeColor_;
    platform::ui::Size contentSize_;
    unsigned long long direction_ = 0;
    platform::ui::ViewPtr view_, arrowView_, contentView_;
    LKArrowViewPtr arrowMaskView_;
    std::shared_ptr<platform::ui::ShapeLayer> shapeLineLayer_;
    std::weak_ptr<platform::ui::View> baseView_;
};
using LKPopoverViewControllerPtr = std::shared_ptr<LKPopoverViewController>;
