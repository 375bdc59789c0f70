#pragma once
// Views: a tree of rectangles owned from the top (a view owns its subviews; superview and window
// are weak), with hit testing, coordinate conversion, layout, touches, gestures, custom drawing
// and block animations.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Platform/Foundation/SharedSelf.h"
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/Graphics.h"
#include "Platform/UIKit/Layer.h"

namespace platform::ui {

class View;
class Window;
class ViewController;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;

// One finger on the screen.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };
    Phase phase = Phase::Began;
    Point windowLocation;  // in the window's coordinates
    Point previousWindowLocation;
    int tapCount = 1;
    double timestamp = 0;      // seconds of the main loop's clock
    std::weak_ptr<View> view;  // the view the touch began in
    std::weak_ptr<Window> window;
    Point locationIn(const View* view) const;
    Point previousLocationIn(const View* view) const;
};
using Touches = std::vector<Touch>;

// The responder chain: a view passes the touches it does not handle to its controller (when it is
// a controller's view) or to its superview.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual Responder* nextResponder() const { return nullptr; }
    virtual void touchesBegan(const Touches& t) { forward(&Responder::touchesBegan, t); }
    virtual void touchesMoved(const Touches& t) { forward(&Responder::touchesMoved, t); }
    virtual void touchesEnded(const Touches& t) { forward(&Responder::touchesEnded, t); }
    virtual void touchesCancelled(const Touches& t) { forward(&Responder::touchesCancelled, t); }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

  private:
    void forward(void (Responder::*m)(const Touches&), const Touches& t) {
        if (auto* next = nextResponder()) (next->*m)(t);
    }
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right
};

// Which edges and sizes follow the superview's size when it changes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1,
    FlexibleWidth = 2,
    FlexibleRightMargin = 4,
    FlexibleTopMargin = 8,
    FlexibleHeight = 16,
    FlexibleBottomMargin = 32,
};

enum AnimationOptions : unsigned {
    AnimationNone = 0,
    AnimationCurveEaseInOut = 0,
    AnimationCurveEaseIn = 1 << 16,
    AnimationCurveEaseOut = 2 << 16,
    AnimationCurveLinear = 3 << 16,
    AnimationAllowUserInteraction = 1 << 1,
    AnimationBeginFromCurrentState = 1 << 2,
    AnimationRepeat = 1 << 3,
    AnimationAutoreverse = 1 << 4,
};

// A view hands itself out as its own class with selfAs<T>() and weakAs<T>().
class View : public Responder, public SharedSelf<View> {
  public:
    static std::shared_ptr<View> create(const Rect& frame = {}) { return make<View>(frame); }
    // Makes a view of any class without a parent: `View::make<Label>(frame)`. Only for a view
    // handed to someone else to place (a table cell or header, an alert, a window's root); a child
    // made for a parent is made with add<T>() below.
    template <class T, class... Args>
    static std::shared_ptr<T> make(const Rect& frame, Args&&... args) {
        auto v = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        v->setFrame(frame);
        static_cast<View*>(v.get())->didCreate();
        return v;
    }
    ~View() override;
    // Makes a view of any class, adds it on top of this view's subviews and gives it the name (the
    // screen field holding it; empty: none): `auto label = view->add<Label>(frame, "titleLabel")`.
    // Arguments after the name go to T's constructor (`add<Button>(frame, "ok", Button::Type::System)`).
    template <class T = View, class... Args>
    std::shared_ptr<T> add(const Rect& frame, std::string name = {}, Args&&... args) {
        return addAt<T>(subviews_.size(), frame, std::move(name), std::forward<Args>(args)...);
    }
    // The same, placed at an index of the subviews (0: behind all) or below or above a sibling
    // (a sibling that is not a subview: at the back, resp. on top, as insertSubviewBelow/Above).
    template <class T = View, class... Args>
    std::shared_ptr<T> addAt(std::size_t index, const Rect& frame, std::string name = {}, Args&&... args) {
        auto v = make<T>(frame, std::forward<Args>(args)...);
        v->name = std::move(name);
        insertSubview(v, index);
        return v;
    }
    template <class T = View, class... Args>
    std::shared_ptr<T> addBelow(const ViewPtr& sibling, const Rect& frame, std::string name = {},
                                Args&&... args) {
        auto v = make<T>(frame, std::forward<Args>(args)...);
        v->name = std::move(name);
        insertSubviewBelow(v, sibling);
        return v;
    }
    template <class T = View, class... Args>
    std::shared_ptr<T> addAbove(const ViewPtr& sibling, const Rect& frame, std::string name = {},
                                Args&&... args) {
        auto v = make<T>(frame, std::forward<Args>(args)...);
        v->name = std::move(name);
        insertSubviewAbove(v, sibling);
        return v;
    }

    // --- Geometry
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);
    unsigned autoresizingMask = AutoresizingNone;
    bool autoresizesSubviews = true;

    // --- Appearance
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    bool isHidden() const { return hidden_; }
    // Not hidden and not see-through, whatever its superviews are.
    bool isShown() const { return !hidden_ && alpha_ > 0.01; }
    virtual void setHidden(bool h);
    std::optional<Color> backgroundColor() const { return background_; }
    virtual void setBackgroundColor(std::optional<Color> c);
    std::optional<Color> tintColor() const;
    void setTintColor(std::optional<Color> c) { tint_ = std::move(c); }
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool c) { layer_->masksToBounds = c; }
    ContentMode contentMode = ContentMode::ScaleToFill;
    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // --- Identity: tag, the name of the screen field holding the view (`unlockButton`) and a role
    // ("busy", "message", "alert", "guide") that the screen dump prints.
    int tag = 0;
    std::string name;
    std::string role;
    // The first view of this tree (this one included) with the tag.
    ViewPtr viewWithTag(int tag);

    // --- Interaction
    bool userInteractionEnabled = true;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;

    // --- Hierarchy
    ViewPtr superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    std::shared_ptr<Window> window() const;
    void addSubview(const ViewPtr& view);
    void addSubviews(std::initializer_list<ViewPtr> views);
    void insertSubview(const ViewPtr& view, std::size_t index);
    void insertSubviewBelow(const ViewPtr& view, const ViewPtr& sibling);
    void insertSubviewAbove(const ViewPtr& view, const ViewPtr& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    void removeAllSubviews();
    bool isDescendantOf(const View* view) const;
    // Called after the view joined or left a window (window() then tells which).
    virtual void didMoveToWindow() {}
    virtual void didMoveToSuperview() {}
    virtual void willRemoveSubview(const ViewPtr&) {}
    // The controller whose view this is, if any.
    ViewController* viewController() const { return controller_; }

    // Tells `observer` of every change of the bounds' size or origin (old, new), as long as the
    // view lives or until removed; for views that follow another view's size.
    int observeBounds(std::function<void(const Rect& old, const Rect& now)> observer);
    void removeBoundsObserver(int id);

    // --- Layout
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // Whether the next layout pass lays this view out (after setNeedsLayout, or when a view
    // finds its content changed).
    virtual bool needsLayout() const { return needsLayout_; }
    virtual Size sizeThatFits(Size) const { return bounds_.size; }
    void sizeToFit();

    // --- Coordinates
    Point convertPointTo(Point p, const View* to) const;  // to null: the window
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    // The view's rectangle on its window (on its root view when in none).
    Rect frameInWindow() const { return convertRectTo(bounds_, nullptr); }

    // --- Hit testing: the deepest visible, interactive view under the point (in this view's
    // coordinates), front subviews first.
    virtual ViewPtr hitTest(Point p);
    virtual bool pointInside(Point p) const { return bounds_.contains(p); }
    // Whether the view is visible and takes touches (hidden, alpha ≤ 0.01 or no interaction: no).
    bool acceptsTouches() const { return !hidden_ && alpha_ > 0.01 && userInteractionEnabled; }

    // --- Editing: resigns the first responder when it is this view or inside it.
    bool endEditing(bool force = true);

    // --- Gestures
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
    // Asked before one of this view's recognisers (or a superview's) begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

    // --- Custom drawing: a view that overrides draw() records a display list; setNeedsDisplay()
    // drops the recorded one so the next displayList() draws again.
    virtual void draw(GraphicsContext&, const Rect&) {}
    void setNeedsDisplay() { displayList_.reset(); }
    // The view's drawing and then its layer's sublayers'.
    const DisplayList& displayList();

    // --- Block animations. The changes run at once (the model takes the end values at once, as
    // on the phone); frame, centre, bounds, alpha, transform and background changes made inside
    // are recorded as layer animations with the duration, and the completion runs on the main
    // loop when they end (finished = false when the animation was removed before).
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {}, double delay = 0, unsigned options = 0);
    static void animateSpring(double duration, double delay, double damping, double velocity,
                              unsigned options, const std::function<void()>& changes,
                              std::function<void(bool)> completion = {});
    // Runs changes without recording animations.
    static void performWithoutAnimation(const std::function<void()>& changes);

    // --- Screen dump: the line this view adds (empty: none); whether its subviews are dumped
    // too; and its style: an item among its siblings, a group (its subviews indented under its
    // line) or inline (its subviews' lines joined onto its line). A view with a role is a group
    // whose line starts with "<role>".
    enum class DumpStyle { Item, Group, Inline };
    virtual std::string dumpLine() const { return {}; }
    virtual bool dumpsSubviews() const { return true; }
    virtual DumpStyle dumpStyle() const { return role.empty() ? DumpStyle::Item : DumpStyle::Group; }

    Responder* nextResponder() const override;
    // A short description for messages: class name, name or text.
    virtual std::string describe() const;
    // The text the view shows (labels, buttons, fields), for the driver and the dump.
    virtual std::string displayText() const { return {}; }

  public:
    View();

  protected:
    // Called once the view is made (by make<>) and has its frame: subclasses build children here.
    virtual void didCreate() {}
    // Records an animation of a property change inside an animation block.
    void animateChange(const std::string& keyPath, AnimationValue from, AnimationValue to);

  private:
    friend class ViewController;
    friend class Window;
    void setSuperview(const std::shared_ptr<View>& s);
    void notifyWindowChange();
    void resizeSubviews(Size old);
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;
    Point toRoot(Point p) const;
    Point fromRoot(Point p) const;

    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    std::shared_ptr<Layer> layer_;
    ViewController* controller_ = nullptr;
    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    std::optional<Color> background_;
    std::optional<Color> tint_;
    bool needsLayout_ = true;
    std::optional<DisplayList> displayList_;
    std::vector<std::pair<int, std::function<void(const Rect&, const Rect&)>>> boundsObservers_;
    int nextObserver_ = 1;
    void boundsChanged(const Rect& old);
};

// The unqualified name of a class, for descriptions ("Label", "HFHomeViewController").
std::string className(const std::type_info& type);

// Walks a view tree depth first, front-most last (the order of subviews).
void forEachView(const ViewPtr& root, const std::function<bool(const ViewPtr&)>& visit);

// The nearest view of type T at or above `view`.
template <class T>
std::shared_ptr<T> ancestorOf(ViewPtr view) {
    for (; view; view = view->superview())
        if (auto t = std::dynamic_pointer_cast<T>(view)) return t;
    return nullptr;
}

}  // namespace platform::ui
