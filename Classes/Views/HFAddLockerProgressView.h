#pragma once
// A circular progress ring: a full track circle and, over it, an arc from the top clockwise to the
// value, with a small dot at its head. A new value is reached by a timed fill of 1/360 per tick at
// 180 ticks a second (half a turn a second); a lower target shows on the next tick. The lock search,
// the gateway search and the firmware screens show it.
//
//   auto ring = view()->add<HFAddLockerProgressView>(frame, "progressView");
//   ring->setTrackColor(HFColorsHelper::colorForType(1));
//   ring->setProgress(0.5);   // fills toward 0.5, telling the delegate each drawn value

#include <memory>
#include <optional>

#include "Classes/Views/RingFill.h"
#include "Platform/UIKit/UIKit.h"

class HFAddLockerProgressView;

class HFAddLockerProgressViewDelegate {
  public:
    virtual ~HFAddLockerProgressViewDelegate() = default;
    // Every drawn value, as the arc shows it.
    virtual void progressViewCurrentProgress(HFAddLockerProgressView& /*view*/, double /*progress*/) {}
};

class HFAddLockerProgressView : public platform::ui::View {
  public:
    static constexpr double kTickInterval = RingFill::kTickInterval;
    static constexpr double kTickStep = RingFill::kTickStep;
    static constexpr double kTrackLineWidth = 2;
    static constexpr double kProgressLineWidth = 2.5;
    static constexpr double kDotRadius = 2;
    // The stub drawn at 0, in points along the circle.
    static constexpr double kStubLength = 2;

    static std::shared_ptr<HFAddLockerProgressView> create(const platform::ui::Rect& frame = {}) {
        return make<HFAddLockerProgressView>(frame);
    }
    ~HFAddLockerProgressView() override;

    // Light grey / black when not set; a set colour strokes its layer at once.
    const std::optional<platform::ui::Color>& trackColor() const { return trackColor_; }
    void setTrackColor(platform::ui::Color color);
    const std::optional<platform::ui::Color>& progressColor() const { return progressColor_; }
    void setProgressColor(platform::ui::Color color);

    double progress() const { return progress_; }
    // Fills toward the value (0 to 1).
    void setProgress(double progress) { setProgress(progress, true); }
    void setProgress(double progress, bool animation);
    // The value the arc shows now.
    double drawnValue() const { return drawnValue_; }
    // True: the fill runs; false: the arc's stroke ends at the target and the fill stops.
    void updateProgressValueForAnimation(bool animation);

    std::weak_ptr<HFAddLockerProgressViewDelegate> delegate;
    // Kept for its users; the dot is always drawn.
    bool addMovePoint = false;

    const std::shared_ptr<platform::ui::ShapeLayer>& trackLayer() const { return trackLayer_; }
    const std::shared_ptr<platform::ui::ShapeLayer>& progressLayer() const { return progressLayer_; }
    bool isFilling() const { return fill_.isTicking(); }

    // The set-up of both layers: laid over the bounds, the arc drawn at 0 and the fill paused.
    void initializeProgressLayer();
    void drawProgressView();
    void resetTrackLayerPath();
    // The arc for the value, unless it lies beyond the target.
    void resetProgressLayerPathFor(double value);
    // One tick of the fill.
    void updateValue();

    void setFrame(const platform::ui::Rect& frame) override;

  protected:
    void didCreate() override;

  private:
    double radius() const;

    std::optional<platform::ui::Color> trackColor_, progressColor_;
    double progress_ = 0;
    double drawnValue_ = 0;
    std::shared_ptr<platform::ui::ShapeLayer> trackLayer_, progressLayer_;
    RingFill fill_;
    int boundsObserver_ = 0;
};
using HFAddLockerProgressViewPtr = std::shared_ptr<HFAddLockerProgressView>;
