#pragma once
// The older add-lock flow's progress ring, also placed by the older firmware screen: a thin light-grey
// circle and, over it, an arc from the top clockwise whose length is the progress. The arc is the mask
// of a colour gradient that keeps turning ("rotate-layer") while the drawn value is below 1. With a
// delegate the arc grows towards a higher target by 1/360 per tick at 180 ticks a second and every
// drawn value is told; a lower target is taken on the next tick. The newer flow's ring is
// HFAddLockerProgressView.
//
//   auto ring = view()->add<AddLockerProgressView>(frame, "progressView");
//   ring->delegate = weakSelfAsDelegate;
//   ring->setProgress(0.5);

#include <memory>
#include <vector>

#include "Classes/Views/RingFill.h"
#include "Platform/UIKit/UIKit.h"

class AddLockerProgressView;

class AddLockerProgressViewDelegate {
  public:
    virtual ~AddLockerProgressViewDelegate() = default;
    // Every drawn value.
    virtual void progressViewCurrentProgress(AddLockerProgressView& /*view*/, double /*progress*/) {}
};

class AddLockerProgressView : public platform::ui::View {
  public:
    static constexpr double kTickInterval = RingFill::kTickInterval;
    static constexpr double kTickStep = RingFill::kTickStep;
    static constexpr double kLineWidth = 2;
    static constexpr double kRotationDuration = 2.5;
    static constexpr double kArcSpeed = 0.6;
    static constexpr const char* kRotationKey = "rotate-layer";

    static std::shared_ptr<AddLockerProgressView> create(const platform::ui::Rect& frame = {}) {
        return make<AddLockerProgressView>(frame);
    }

    // Builds the layers again; the layers and the timer are made once.
    void awakeFromNib() { initializeProgressLayer(); }

    double progress() const { return progress_; }
    void setProgress(double progress) { setProgress(progress, true); }
    // Stores the target and updates the display, at once on the main thread, else on the main queue.
    void setProgress(double progress, bool animation);
    double drawnValue() const { return drawnValue_; }

    const std::vector<platform::ui::Color>& colors() const { return colors_; }
    // One colour is stored twice. Builds the layers again.
    void setColors(const std::vector<platform::ui::Color>& colors);

    std::weak_ptr<AddLockerProgressViewDelegate> delegate;

    const std::shared_ptr<platform::ui::ShapeLayer>& trackLayer() const { return trackLayer_; }
    // The arc: the mask of the gradient's container, not drawn itself.
    const std::shared_ptr<platform::ui::ShapeLayer>& progressLayer() const { return progressLayer_; }
    const std::shared_ptr<platform::ui::GradientLayer>& trackGradientLayer() const {
        return trackGradientLayer_;
    }
    const std::shared_ptr<platform::ui::Layer>& gradientContainer() const { return gradientContainer_; }
    // The tick timer runs (its fire date is not the distant future).
    bool isTicking() const { return fill_.isTicking(); }

    void initializeProgressLayer();
    // `colors` when it holds any, else red, green, blue.
    std::vector<platform::ui::Color> gradientColors() const;
    // i / (n − 1) for n colours (one colour: 0); none: 0, 0.5, 1.
    std::vector<double> gradientLocations() const;
    static std::shared_ptr<platform::ui::BasicAnimation> rotationAnimation();
    void drawProgressView();
    void resetTrackLayerPath();
    void resetProgressLayerPathFor(double value);
    void updateProgressValueForAnimation(bool animation);
    void setProgressLayerProgressValuePathAnimation();
    // One tick.
    void updateValue();

    // The layers take the new bounds; their paths stay as drawn.
    void setFrame(const platform::ui::Rect& frame) override;

  protected:
    void didCreate() override;

  private:
    double radius() const;
    // The gradient turns below 1 and stops at 1 or more.
    void turnGradientFor(double value);

    double progress_ = 0;
    double drawnValue_ = 0;
    std::vector<platform::ui::Color> colors_;
    std::shared_ptr<platform::ui::ShapeLayer> trackLayer_, progressLayer_;
    std::shared_ptr<platform::ui::Layer> gradientContainer_;
    std::shared_ptr<platform::ui::GradientLayer> trackGradientLayer_;
    RingFill fill_;
};
using AddLockerProgressViewPtr = std::shared_ptr<AddLockerProgressView>;
