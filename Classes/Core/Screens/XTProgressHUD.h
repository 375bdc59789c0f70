#pragma once
// The busy indicator: a transparent cover over a view (its controls cannot be touched meanwhile) with
// a 50 × 50 indicator in its middle: a drawn ring whose stroke grows and shrinks while it turns, one
// turning image, or a frame animation of several images. The cover follows the view's size.
//
//   auto hud = std::make_shared<XTProgressHUD>();
//   hud->showHUDOnView(view, {Image::named("tavelaRefresh1")});
//   ...
//   hud->hideHUD();   // before dropping a shown indicator
//
// One object covers one view at a time; the cover and the indicator are made once and reused.

#include <memory>
#include <vector>

#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Layer.h"

class XTProgressHUDIndicatorView : public platform::ui::View {
  public:
    static constexpr double kSize = 50;
    static constexpr const char* kRotationKey = "rotation";
    static constexpr const char* kRingTurnKey = "ringTurn";
    static constexpr const char* kRingStrokeKey = "ringStroke";

    const std::shared_ptr<platform::ui::ShapeLayer>& circleShapeLayer();
    // Made on first use; takes the indicator's bounds on every access.
    const platform::ui::ImageViewPtr& customAnimationImageView();
    bool hasCustomAnimationImageView() const { return imageView_ != nullptr; }

    void setTintColor(const platform::ui::Color& color);
    void setFrame(const platform::ui::Rect& frame) override;
    void loadShaperLayerPath();
    void startAnimation();
    void startAnimationWithPathAnimation(bool withStroke);
    void stopAnimation();
    void startRotationAnimation();
    void stopRotationAnimation();

  protected:
    void didCreate() override;

  private:
    std::shared_ptr<platform::ui::ShapeLayer> ring_;
    platform::ui::ImageViewPtr imageView_;
};

class XTProgressHUD {
  public:
    XTProgressHUD();
    ~XTProgressHUD();
    XTProgressHUD(const XTProgressHUD&) = delete;
    XTProgressHUD& operator=(const XTProgressHUD&) = delete;

    // The ring animation in a 50 × 50 indicator in the middle.
    void showHUDOnView(const platform::ui::ViewPtr& view);
    // No image: the ring; one image: it turns once a second; more: a one-second frame animation.
    void showHUDOnView(const platform::ui::ViewPtr& view, const std::vector<platform::ui::ImagePtr>& images);
    // The indicator in the given rectangle (not centred until the view's size changes).
    void showHUDOnView(const platform::ui::ViewPtr& view, const platform::ui::Rect& rect);
    void showHUDOnView(const platform::ui::ViewPtr& view, const platform::ui::Rect& rect,
                       const std::vector<platform::ui::ImagePtr>& images);
    // Stops the animations, takes the cover off the view and forgets it.
    void hideHUD();
    void loadSubView();

    const platform::ui::ViewPtr& backgroundView();
    const std::shared_ptr<XTProgressHUDIndicatorView>& indicatorView();
    platform::ui::ViewPtr baseView() const { return baseView_; }
    platform::ui::Color indicatorTintColor = platform::ui::Color::lightGray();
    platform::ui::Rect indicatorViewRect;

  private:
    void show(const platform::ui::ViewPtr& view, const platform::ui::Rect* rect,
              const std::vector<platform::ui::ImagePtr>* images);
    void baseViewBoundsChanged(platform::ui::Size size);

    platform::ui::ViewPtr cover_;
    std::shared_ptr<XTProgressHUDIndicatorView> indicator_;
    platform::ui::ViewPtr baseView_;
    std::shared_ptr<bool> observing_ = std::make_shared<bool>(false);
};
