/*
 * Gives existing view classes extra abilities through free functions: shaking, tapping to end
 * editing, rising above the keyboard, fitting images and building small ready-made views. What
 * must be remembered about a view sits in shared slots that find it through a weak pointer, so the
 * slots don't keep the view alive. Keyboard lifting has the longest path: registering stores the
 * fields to watch, the show notification records the view's frame and moves it up, and the hide
 * notification animates it back to that frame.
 */
#include "Classes/Views/ViewCategories.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

using namespace platform::ui;

namespace {

// One value per view, dropped with the view.
template <class T>
class ViewSlots {
  public:
    // An expired entry locks to null and can't match, so a new view at a reused address doesn't
    // inherit the old one's value. The pointer returned holds only until at() adds an entry, which
    // may move the others.
    T* find(const View& view) {
        for (auto& [weak, value] : entries_)
            if (weak.lock().get() == &view) return &value;
        return nullptr;
    }
    T& at(const ViewPtr& view) {
        if (auto* v = find(*view)) return *v;
        // Values of dead views are dropped here, when another view is added, and not at the moment
        // their view dies.
        std::erase_if(entries_, [](auto& e) { return e.first.expired(); });
        entries_.emplace_back(view, T{});
        return entries_.back().second;
    }

  private:
    std::vector<std::pair<std::weak_ptr<View>, T>> entries_;
};

struct KeyboardLift {
    std::vector<std::weak_ptr<View>> responders;
    std::optional<Rect> originFrame;
    // The number in it means nothing; the pointer's identity is what ties both observers to this
    // view and lets them be removed together.
    std::shared_ptr<int> observing;  // the observation's owner while observing
};

struct CategorySlots {
    ViewSlots<LayerPtr> contentLayers;
    ViewSlots<std::shared_ptr<TapGestureRecognizer>> endEditGestures;
    ViewSlots<KeyboardLift> keyboardLifts;
};

CategorySlots& slots() {
    return *platform::Registry::shared<CategorySlots>();
}

constexpr double kLiftDuration = 0.3;

void changeFrameForShowNotification(const ViewPtr& view, const Rect& keyboard) {
    auto super = view->superview();
    Rect r = super ? super->convertRectTo(view->frame(), nullptr) : view->frame();
    // The view's bottom edge is compared with the keyboard's top. A bottom at 600 and a keyboard
    // from 400 give a lift of 200; a bottom at 350 gives 0, and the view stays in place.
    double lift = r.maxY() > keyboard.minY() ? r.maxY() - keyboard.minY() : 0;
    Rect origin = view->frame();
    // Stored even when the lift is 0, so the hide notification has a frame to return to.
    slots().keyboardLifts.at(view).originFrame = origin;
    View::animate(kLiftDuration, [view, origin, lift] { view->setFrame(origin.offsetBy(0, -lift)); });
}

void keyboardShow(const std::weak_ptr<View>& weak, const platform::Notification& n) {
    auto view = weak.lock();
    if (!view) return;
    auto* lift = slots().keyboardLifts.find(*view);
    if (!lift || lift->responders.empty()) return;
    Rect keyboard = keyboardEndFrame(n);
    if (getFirstResponsder(*view)) {
        changeFrameForShowNotification(view, keyboard);
        return;
    }
    // The editing view may become first responder just after the notification: look again.
    platform::RunLoop::main().postAfter(0.2, [weak, keyboard] {
        // The view may have gone, or editing may have ended, during the delay, so both are checked
        // again.
        auto v = weak.lock();
        if (v && getFirstResponsder(*v)) changeFrameForShowNotification(v, keyboard);
    });
}

void keyboardHide(const std::weak_ptr<View>& weak) {
    auto view = weak.lock();
    if (!view) return;
    auto* lift = slots().keyboardLifts.find(*view);
    // Nothing remembered (no lift since observing began): the view stays where it is.
    if (!lift || !lift->originFrame) return;
    // Copied, because the animation block can't rely on a pointer into the slots, whose entries
    // may move.
    Rect origin = *lift->originFrame;
    View::animate(kLiftDuration, [view, origin] { view->setFrame(origin); });
}

}  // namespace

// --- CALayer(Anim)

void shake(const LayerPtr& layer) {
    if (!layer) return;
    auto anim = std::make_shared<KeyframeAnimation>();
    anim->keyPath = "transform.translation.x";
    // One pass through the eight offsets takes 0.1 s, so the two passes last 0.2 s. Ending on 0
    // means the layer doesn't jump when the animation is removed.
    for (double v : {-16, 0, 16, 0, -16, 0, 16, 0}) anim->values.push_back(v);
    anim->duration = 0.1;
    anim->repeatCount = 2;
    anim->removedOnCompletion = true;
    layer->addAnimation(anim, "shake");
}

// --- UIImageView(resetContent)

void setContentImage(ImageView& view, ImagePtr image) {
    view.image = std::move(image);
}

// Insets of 10 on each side of a 100 by 50 view put the layer at (10, 10) with size 80 by 30. The
// frame is worked out once, so call this again after the view changes size.
void setContentImageInsets(ImageView& view, const EdgeInsets& insets) {
    auto* layer = slots().contentLayers.find(view);
    if (!layer || !*layer) return;
    Rect b = view.bounds();
    (*layer)->setFrame({insets.left, insets.top, b.width() - insets.left - insets.right,
                        b.height() - insets.top - insets.bottom});
}

// Only remembers the layer; putting it into the view's layer tree is left to the caller. Storing
// null makes the view count as having none.
void setContentLayer(const std::shared_ptr<ImageView>& view, LayerPtr layer) {
    slots().contentLayers.at(view) = std::move(layer);
}

LayerPtr getContentLayer(const ImageView& view) {
    auto* layer = slots().contentLayers.find(view);
    return layer ? *layer : nullptr;
}

Size newSizeForSize(Size size, Size limit) {
    double rw = size.width / limit.width, rh = size.height / limit.height;
    if (rw < 1 && rh < 1) return size;
    // With both sides over the limit, the larger ratio decides, since shrinking by the smaller one
    // would leave the other side too long. For 300 by 200 in 100 by 100 the ratios are 3 and 2, so
    // the width decides and the result is 100 by 67, rounded up from 66.7.
    bool widthDecides = rw > 1 && rh > 1 ? rw >= rh : rw > 1;
    if (widthDecides) return {limit.width, std::ceil(size.height * limit.width / size.width)};
    return {std::ceil(size.width * limit.height / size.height), limit.height};
}

void autoResizingImageContentForContentLayer(ImageView& view, const LayerPtr& layer, const ImagePtr& image) {
    if (!layer || !image) return;
    // Size times image scale is the pixel count; dividing by the screen's scale gives the size at
    // which one image pixel covers one screen pixel. A 90-point image at scale 2 on a scale 3
    // screen becomes 60 points.
    Size points{image->size().width * image->scale() / Screen::scale(),
                image->size().height * image->scale() / Screen::scale()};
    Size fitted = newSizeForSize(points, view.frame().size);
    Rect b = view.bounds();
    layer->setFrame(
        {(b.width() - fitted.width) / 2, (b.height() - fitted.height) / 2, fitted.width, fitted.height});
}

// --- UIView(Positioning)

void addEndEditGesture(const ViewPtr& view) {
    // Without this, a second call would leave two recognisers on the view, with only the newer one
    // in the slot.
    removeEndEditGesture(view);
    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    tap->holdsItsWork = false;  // ending editing is no work of its own
    // The view holds the recogniser and the recogniser holds this handler, so a strong pointer
    // would close a cycle.
    std::weak_ptr<View> weak = view;
    tap->addTarget([weak](GestureRecognizer& g) {
        auto v = weak.lock();
        if (!v) return;
        // Works once: the view ends editing, the recogniser goes.
        auto keep = g.shared_from_this();
        v->endEditing(true);
        g.removeAllTargets();
        // The view and the slot both let go of the recogniser here, and the local keep holds it
        // until the handler is done.
        v->removeGestureRecognizer(std::static_pointer_cast<GestureRecognizer>(keep));
        slots().endEditGestures.at(v).reset();
    });
    view->addGestureRecognizer(tap);
    slots().endEditGestures.at(view) = tap;
}

void removeEndEditGesture(const ViewPtr& view) {
    auto* kept = slots().endEditGestures.find(*view);
    if (!kept || !*kept) return;
    (*kept)->removeAllTargets();
    // The slot isn't cleared, so endEditGesture still returns this detached recogniser until the
    // next add replaces it. After a tap, by contrast, the slot is empty.
    view->removeGestureRecognizer(*kept);
}

std::shared_ptr<TapGestureRecognizer> endEditGesture(const View& view) {
    auto* kept = slots().endEditGestures.find(view);
    return kept ? *kept : nullptr;
}

// x and y are fractions of the layer's size, as the two callers below show: (0, 0) is the top left
// and (1, 0) the top right. Only the anchor point is written; the layer's position isn't adjusted
// to match.
void setOrigin(View& view, double x, double y) {
    view.layer()->anchorPoint = {x, y};
}

void resetOriginToTopLeft(View& view) {
    setOrigin(view, 0, 0);
}

void resetOriginToTopRight(View& view) {
    setOrigin(view, 1, 0);
}

// --- UIScrollView(AddEndEditingGesture)

int reloadDataWhenResized(const std::shared_ptr<TableView>& table) {
    std::weak_ptr<TableView> weak = table;
    return table->observeBounds([weak](const Rect& old, const Rect& now) {
        // Bounds also change when only their origin moves, as in scrolling, and that must not
        // reload the table.
        if (old.size == now.size) return;
        if (auto table = weak.lock()) table->reloadData();
    });
}

void detachTable(TableView& table, int resizeObserver) {
    // Goes first, so that a late size change can't reload a table that has lost its data source.
    table.removeBoundsObserver(resizeObserver);
    detachTable(table);
}

void detachTable(TableView& table) {
    table.dataSource.reset();
    table.setDelegate(nullptr);
}

void addEndEditingGesture(const std::shared_ptr<ScrollView>& scrollView) {
    std::weak_ptr<ScrollView> weak = scrollView;
    // Unlike the one-shot recogniser of addEndEditGesture, this one stays and works on every tap.
    // It isn't kept in a slot, so calling the function twice adds two.
    auto tap = GestureRecognizer::make<TapGestureRecognizer>([weak](GestureRecognizer&) {
        auto s = weak.lock();
        if (!s) return;
        s->endEditing(true);
        // Also reaches a field that is being edited outside the scroll view.
        if (auto w = s->window()) w->endEditing(true);
    });
    // Ending editing is no work of its own: the view the keyboard let down may still be moving.
    tap->holdsItsWork = false;
    scrollView->addGestureRecognizer(tap);
}

// --- UIView(KeyBoardNotification)

Rect keyboardEndFrame(const platform::Notification& n) {
    if (!n.userInfo.is_object() || !n.userInfo.contains("endFrame")) return {};
    auto& j = n.userInfo["endFrame"];
    // The four entries are x, y, width and height, in that order; any other count gives the empty
    // frame.
    if (!j.is_array() || j.size() != 4) return {};
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

void addKeyBoardNotificationWithObserveFirstResponders(
    const ViewPtr& view, const std::optional<std::vector<ViewPtr>>& responders) {
    // No list at all changes nothing, whereas an empty list replaces the old one, after which the
    // show notification is ignored.
    if (!responders) return;
    auto& lift = slots().keyboardLifts.at(view);
    // A later call only swaps the list; observing again would run each notification's handler
    // twice.
    if (!lift.observing) {
        lift.observing = std::make_shared<int>(0);
        std::weak_ptr<View> weak = view;
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(lift.observing, Keyboard::kWillShowNotification,
                           [weak](const platform::Notification& n) { keyboardShow(weak, n); });
        center.addObserver(lift.observing, Keyboard::kWillHideNotification,
                           [weak](const platform::Notification&) { keyboardHide(weak); });
    }
    // Held weakly, so being watched doesn't keep a field alive.
    lift.responders.assign(responders->begin(), responders->end());
}

void removeKeyBoardNotification(const ViewPtr& view) {
    auto* lift = slots().keyboardLifts.find(*view);
    if (!lift || lift->responders.empty()) return;
    // Must come before the reset below, since the owner's address is what identifies the
    // observers.
    if (lift->observing) platform::NotificationCenter::defaultCenter().removeObserver(lift->observing.get());
    lift->observing.reset();
    // With the list empty, a delayed check still waiting from keyboardShow finds nobody editing
    // and doesn't lift the view.
    lift->responders.clear();
}

ViewPtr getFirstResponsder(const View& view) {
    auto* lift = slots().keyboardLifts.find(view);
    if (!lift) return nullptr;
    for (auto& weak : lift->responders) {
        auto v = weak.lock();
        if (!v) continue;
        // A text field is judged by its editing state alone, and other views by first responder
        // status. The order of the list decides if several qualify.
        if (auto field = std::dynamic_pointer_cast<TextField>(v)) {
            if (field->isEditing()) return v;
        } else if (v->isFirstResponder()) {
            return v;
        }
    }
    return nullptr;
}

// --- UIViewController(GainCurrentViewController)

ViewControllerPtr getCurrentVC() {
    auto& app = Application::shared();
    auto window = app.keyWindow();
    // A window above the normal level, such as one showing an alert, may be key; the first window
    // at the normal level is then used instead.
    if (!window || window->windowLevel() != kWindowLevelNormal) {
        window = nullptr;
        for (auto& w : app.windows())
            if (w->windowLevel() == kWindowLevelNormal) {
                window = w;
                break;
            }
    }
    if (!window) return nullptr;
    // The controller of the window's first subview wins over the root controller, which is the
    // answer only when that subview is missing or has no controller.
    if (!window->subviews().empty())
        if (auto* vc = window->subviews().front()->viewController()) return vc->shared_from_this();
    return window->rootViewController();
}

// --- LabelHelper

LabelPtr LabelHelper::createLabelWithFrame(const Rect& frame, const std::string& title, const Font& font,
                                           const std::optional<Color>& backColor, bool autoWidth,
                                           const Color& textColor, int /*numberOfLines*/) {
    auto label = Label::create();
    label->setBackgroundColor(backColor);
    label->textColor = textColor;
    if (autoWidth)
        label->adjustsFontSizeToFitWidth = true;
    else
        label->font = font;
    label->setText(title);
    label->numberOfLines = 0;
    label->setFrame(frame);
    return label;
}

// --- UIImageExtend

ViewPtr UIImageExtend::createImgViewWithName(const std::string& imageName) {
    auto holder = View::create({0, 0, 60, 60});
    holder->setBackgroundColor(Color::clear());
    // The image takes 59 points and the gray line the last one, which fills the 60-point holder.
    holder->add<ImageView>({0, 0, 59, 60})->image = Image::named(imageName);
    holder->add<View>({59, 0, 1, 60})->setBackgroundColor(Color::lightGray());
    return holder;
}

ViewPtr UIImageExtend::createTextFieldLeftView(Size size, const std::string& title,
                                               const std::string& imageName) {
    auto holder = View::create({0, 0, size.width, size.height});
    holder->setBackgroundColor(Color::clear());
    holder->userInteractionEnabled = true;
    // The label is centred by itself and the icon follows it, so the pair sits right of centre. At
    // a width of 165 the label starts at 50 and the icon at 117. The holder must be at least 109
    // wide for the icon to end inside it: 22 + 65 + 2 + 20.
    auto label = holder->add<Label>({(size.width - 65) / 2, 0, 65, size.height});
    label->setText(title);
    label->textColor = Color::rgb(59 / 255.0, 220 / 255.0, 251 / 255.0);
    label->font = Font::system(15);
    label->adjustsFontSizeToFitWidth = true;
    holder->add<ImageView>({label->frame().maxX() + 2, 1, 20, 25})->image = Image::named(imageName);
    return holder;
}

ImageViewPtr UIImageExtend::createBottomImgViewWithFrame(const Rect& frame,
                                                         const std::optional<Color>& color) {
    auto line = ImageView::create(frame);
    line->setBackgroundColor(color);
    return line;
}

ViewPtr UIImageExtend::createPersonalCenterHeaderImgView(const ViewPtr& parent, const ImagePtr&) {
    // Centred from the parent's present width, 90 from the left in a parent 320 wide, so the
    // parent needs its final size before this call.
    auto holder = parent->add<View>({(parent->bounds().width() - 140) / 2, 20, 140, 140});
    holder->setBackgroundColor(Color::clear());
    auto ring = holder->add<View>({10, 10, 120, 120});
    // Half the side of 120, which makes the square a circle; the picture below does the same with
    // 40 for 80.
    ring->layer()->cornerRadius = 60;
    ring->layer()->borderWidth = 1;
    ring->layer()->borderColor = Color::white();
    auto head = ring->add<ImageView>({20, 20, 80, 80});
    head->image = Image::named("default_avatar.png");
    head->layer()->cornerRadius = 40;
    head->layer()->borderWidth = 3;
    head->layer()->borderColor = Color::white();
    // The corner radius alone shapes the border; clipping is what cuts the picture to the circle.
    head->setClipsToBounds(true);
    // The x is 120 - 35 = 85 in the holder's coordinates, not the ring's, which puts the icon near
    // the ring's upper right edge.
    holder->add<ImageView>({ring->bounds().width() - 35, 10, 20, 20})->image = Image::named("menu_edit_icon");
    return holder;
}

// --- Factories

MaterialButtonPtr addFlatButton(const ViewPtr& parent, const Rect& frame, const std::string& name,
                                const std::string& title, Color border) {
    auto button = parent->add<MaterialButton>(frame, name);
    button->setRaised(false);
    button->setTitle(title);
    button->setTitleColor(Color::black());
    button->setTitleColor(Color::black(), StateHighlighted);
    button->setBackgroundColor(Color::clear());
    button->material.backgroundFadeColor = Color::white(1, 0.2);
    // The first number is the gray level, so 0 gives black here, and the second is the opacity.
    button->material.tapCircleColor = Color::white(0, 0.2);
    button->layer()->borderColor = border;
    button->layer()->borderWidth = 1;
    button->layer()->cornerRadius = 3;
    return button;
}

// --- HFPushGuideView

bool HFPushGuideView::isGuide(const std::string& key) {
    auto& prefs = platform::Preferences::standard();
    if (prefs.boolForKey(key)) return false;
    // Asking is what uses the key up, whether or not a guide is then shown, so call this only when
    // ready to show one.
    prefs.setObject(key, true);
    return true;
}

std::shared_ptr<HFPushGuideView> HFPushGuideView::addSetupGuide() {
    // The view covers the screen's size but isn't placed in a superview here; the caller has to
    // add it.
    return View::make<HFPushGuideView>({{0, 0}, Screen::bounds().size});
}

void HFPushGuideView::closeV() {
    removeFromSuperview();
}
