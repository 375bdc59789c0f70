#pragma once
// Layers (corner radius, border, shadow, masks, sublayers), shape layers, and the layer
// animations, which are recorded with their timing and completed on the main run loop's clock.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/Graphics.h"

namespace platform::ui {

class View;
class Layer;

// A value an animation moves through (a number for "opacity" or "transform.scale", a point for
// "position", ...).
using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, Color, Transform3D>;

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };
enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation;
class AnimationDelegate {
  public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation&) {}
    virtual void animationDidStop(Animation&, bool /*finished*/) {}
};

// The base of the layer animations. Endless: repeatCount = kForever (or any value at or above the
// largest finite float).
class Animation : public std::enable_shared_from_this<Animation> {
  public:
    static constexpr double kForever = std::numeric_limits<float>::max();
    virtual ~Animation() = default;

    std::string keyPath;
    double duration = 0;   // 0: the default 0.25 s (a group's members: the group's)
    double beginTime = 0;  // within a group: the offset from the group's start
    double repeatCount = 0;
    bool autoreverses = false;
    TimingFunction timing = TimingFunction::Default;
    FillMode fillMode = FillMode::Removed;
    bool removedOnCompletion = true;
    std::shared_ptr<AnimationDelegate> delegate;  // held strongly, as the phone did
    // Runs when the animation stops (finished or removed), after the delegate.
    std::function<void(bool finished)> completion;

    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    // How long it runs, or infinity when it never ends.
    double activeDuration() const;
    bool isEndless() const { return repeatCount >= kForever; }
    virtual std::string kind() const { return "animation"; }
};
using AnimationPtr = std::shared_ptr<Animation>;

class BasicAnimation : public Animation {
  public:
    static std::shared_ptr<BasicAnimation> make(std::string keyPath, AnimationValue from, AnimationValue to,
                                                double duration = 0);
    AnimationValue fromValue, toValue, byValue;
    std::string kind() const override { return "basic"; }
};

class KeyframeAnimation : public Animation {
  public:
    std::vector<AnimationValue> values;
    std::vector<double> keyTimes;
    std::optional<Path> path;
    std::string kind() const override { return "keyframe"; }
};

class AnimationGroup : public Animation {
  public:
    std::vector<AnimationPtr> animations;
    std::string kind() const override { return "group"; }
};

class Layer : public std::enable_shared_from_this<Layer> {
  public:
    static std::shared_ptr<Layer> create() { return std::shared_ptr<Layer>(new Layer()); }
    virtual ~Layer();

    // A view's own layer shares the view's frame, opacity, visibility and background.
    View* owningView() const { return view_; }

    Rect frame() const;
    void setFrame(const Rect& r);
    Rect bounds() const { return {{0, 0}, frame().size}; }
    double opacity() const;
    void setOpacity(double v);
    bool isHidden() const;
    void setHidden(bool v);
    std::optional<Color> backgroundColor() const;
    void setBackgroundColor(std::optional<Color> c);

    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    std::optional<Color> shadowColor;
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    std::optional<Path> shadowPath;
    Transform3D transform;
    Point anchorPoint{0.5, 0.5};
    ImagePtr contents;
    std::string name;
    // The time scale of the layer's own animations; kept as set (implicit animations are not played).
    double speed = 1;

    // The mask: the layer shows only where the mask draws.
    const std::shared_ptr<Layer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> m) { mask_ = std::move(m); }

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();

    // Animations. Adding under a key in use replaces (and stops) the earlier one; an empty key
    // gets a unique one. A finite animation is removed `activeDuration()` seconds later on the
    // main loop's clock (unless `removedOnCompletion` is false) and its delegate told.
    void addAnimation(const AnimationPtr& animation, const std::string& key = {});
    AnimationPtr animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

    // The layer's own drawing (shape layers draw their path), then its sublayers'.
    virtual void drawInContext(GraphicsContext&) const {}

  protected:
    Layer() = default;

  private:
    friend class View;
    struct Running {
        AnimationPtr animation;
        RunLoop::TimerId timer = 0;
    };
    void finish(const std::string& key, bool finished);

    View* view_ = nullptr;
    Rect frame_;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<Color> background_;
    std::shared_ptr<Layer> mask_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::map<std::string, Running> animations_;
    std::vector<std::string> animationOrder_;
    std::uint64_t nextKey_ = 1;
};
using LayerPtr = std::shared_ptr<Layer>;

// A layer that draws a path: stroke and fill, line width, caps and the stroked portion.
class ShapeLayer : public Layer {
  public:
    static std::shared_ptr<ShapeLayer> create() { return std::shared_ptr<ShapeLayer>(new ShapeLayer()); }
    Path path;
    std::optional<Color> strokeColor;
    std::optional<Color> fillColor = Color::black();
    double lineWidth = 1;
    LineCap lineCap = LineCap::Butt;
    LineJoin lineJoin = LineJoin::Miter;
    double strokeStart = 0, strokeEnd = 1;
    std::vector<double> lineDashPattern;
    void drawInContext(GraphicsContext& ctx) const override;

  protected:
    ShapeLayer() = default;
};

// A layer filled with a gradient between its start and end points (unit coordinates).
class GradientLayer : public Layer {
  public:
    static std::shared_ptr<GradientLayer> create() {
        return std::shared_ptr<GradientLayer>(new GradientLayer());
    }
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint{0.5, 0}, endPoint{0.5, 1};
    void drawInContext(GraphicsContext& ctx) const override;

  protected:
    GradientLayer() = default;
};

}  // namespace platform::ui
