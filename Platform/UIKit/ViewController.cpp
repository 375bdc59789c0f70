/*
 * Loads screens' views on demand, moves the screens through their appearance states and shows them
 * by presentation, navigation stack or tab. A change of screen loads the arriving view, calls
 * beginAppearance() on the controllers concerned, puts the view in place and ends with
 * endAppearance(). Navigation and presentation hand that ending to runTransition(), which runs it
 * at once or from a main loop timer; tabs run it directly. A controller holds one pending ending
 * at most, and a new transition finishes it first. Both bars are built from the controllers' own
 * items, so they follow the stack and the tabs.
 */
#include "Platform/UIKit/ViewController.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TapWork.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Gestures.h"

namespace platform::ui {

// --- Bar items -------------------------------------------------------------------------------

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, std::function<void()> action) {
    auto i = std::make_shared<BarButtonItem>();
    i->title = std::move(title);
    i->action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, std::function<void()> action) {
    auto i = std::make_shared<BarButtonItem>();
    i->image = std::move(image);
    i->action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withView(ViewPtr view) {
    auto i = std::make_shared<BarButtonItem>();
    i->customView = std::move(view);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
    auto i = system(SystemItem::FixedSpace);
    i->width = width;
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::system(SystemItem item, std::function<void()> action) {
    auto i = std::make_shared<BarButtonItem>();
    i->systemItem = item;
    i->action = std::move(action);
    return i;
}

// The first source that is set wins, so a title hides an image or a system item's name. A custom
// view without text gives its description instead; spaces and None end as an empty string.
std::string BarButtonItem::displayText() const {
    if (!title.empty()) return title;
    if (customView) {
        std::string text = customView->displayText();
        return text.empty() ? customView->describe() : text;
    }
    if (image) return image->describe();
    switch (systemItem) {
        case SystemItem::Done:
            return "Done";
        case SystemItem::Cancel:
            return "Cancel";
        case SystemItem::Add:
            return "+";
        default:
            return {};
    }
}

std::string NavigationItem::displayTitle() const {
    if (titleView) {
        std::string text = titleView->displayText();
        if (!text.empty()) return text;
        // A title view may hold its text in a subview.
        forEachView(titleView, [&](const ViewPtr& v) {
            // Keeps the first text found: once text is set, later views no longer replace it, and
            // the returned value says whether the search is still open.
            if (text.empty()) text = v->displayText();
            return text.empty();
        });
        if (!text.empty()) return text;
    }
    return title;
}

// --- ViewController --------------------------------------------------------------------------

ViewController::~ViewController() {
    // The view can be held elsewhere and outlive its controller, so its plain back pointer is
    // cleared here.
    if (view_) view_->controller_ = nullptr;
}

// view_ is set before viewDidLoad() runs, so that hook can call view() without loading again. If
// an override of loadView() sets no view, a plain one over the screen bounds takes its place, and
// the result is not null on first use.
const ViewPtr& ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(View::create(Screen::bounds()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto v = View::create(Screen::bounds());
    v->setBackgroundColor(std::nullopt);
    setView(v);
}

void ViewController::setView(ViewPtr v) {
    // The old view is unlinked first; otherwise it would go on naming this controller as its own
    // after being replaced.
    if (view_) view_->controller_ = nullptr;
    view_ = std::move(v);
    if (view_) view_->controller_ = this;
}

// Asks without loading the view. A view inside a hidden window counts as not in a window, which
// makes present() refuse.
bool ViewController::isViewInWindow() const {
    if (!view_) return false;
    auto w = view_->window();
    return w && w->isVisible();
}

bool ViewController::isWindowRoot() const {
    for (auto& w : Application::shared().windows())
        if (w->rootViewController().get() == this) return true;
    return false;
}

void ViewController::setTitle(const std::string& t) {
    navigationItem.title = t;
    // The tab title is taken only while it is empty. After setTitle("A") and then setTitle("B"),
    // the navigation title is "B" and the tab still says "A".
    if (tabBarItem.title.empty()) tabBarItem.title = t;
}

// Moves the child here from any earlier parent. Null, the controller itself and a child already
// here are ignored, so containers can pass their whole list again without making duplicates. The
// parent owns the child and the child points back weakly, which avoids an ownership cycle.
void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    child->removeFromParentViewController();
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto p = parentViewController();
    if (!p) return;
    auto& c = p->children_;
    // The parent's list may hold the last strong reference. Without this one, the erase could
    // destroy the controller before parent_ is reset below.
    auto keep = shared_from_this();
    c.erase(std::remove_if(c.begin(), c.end(), [this](auto& x) { return x.get() == this; }), c.end());
    parent_.reset();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller asked for its own gets the one around it,
    // or null.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
    return nullptr;
}

// Follows what is on display down to the last controller. A presentation is tried first because it
// lies over the container's own content; a controller with nothing further to show returns itself.
ViewControllerPtr ViewController::visibleViewController() {
    if (presented_) return presented_->visibleViewController();
    if (auto* nav = dynamic_cast<NavigationController*>(this))
        if (auto top = nav->topViewController()) return top->visibleViewController();
    if (auto* tabs = dynamic_cast<TabBarController*>(this))
        if (auto sel = tabs->selectedViewController()) return sel->visibleViewController();
    if (auto shown = appearanceChildren(); !shown.empty()) return shown.front()->visibleViewController();
    return shared_from_this();
}

Responder* ViewController::nextResponder() const {
    // The chain goes on from the superview of the controller's view. An unloaded view is not
    // loaded just to answer this; the chain ends there with null.
    if (view_)
        if (auto s = view_->superview()) return s.get();
    return nullptr;
}

std::string ViewController::className() const {
    return platform::ui::className(typeid(*this));
}

// First half of an appearance change: sets the state, runs the "will" hook, then does the same for
// the shown children. A controller already in or entering the wanted state returns early, so hooks
// are not repeated. A change can be reversed midway, from Disappearing to Appearing for instance.
void ViewController::beginAppearance(bool appearing, bool animated) {
    auto keep = shared_from_this();
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        // Loaded before the state changes, so viewDidLoad() comes before viewWillAppear().
        view();
        // Must be set before willStartAppearing(): the tab bar controller's showSelected() checks
        // isAppearing() there, and without it might go on waiting and leave no child to notify.
        appearance_ = Appearance::Appearing;
        willStartAppearing();
        // Kept for endAppearance(), which takes no argument but passes the same flag to the "did"
        // hook.
        animatedAppearance_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        animatedAppearance_ = animated;
        viewWillDisappear(animated);
    }
    // Asked for after the hooks, so a child put on show by willStartAppearing() is included. The
    // list is a copy, so a child's hook may change what is shown during the loop.
    for (auto& child : appearanceChildren()) child->beginAppearance(appearing, animated);
}

// Second half: settles the state that beginAppearance() started, then the children's. With no
// change under way it returns without reaching the children, so an extra call does nothing. The
// state is settled before the hook, which therefore sees isAppeared() with its new value.
void ViewController::endAppearance() {
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animatedAppearance_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animatedAppearance_);
    } else {
        return;
    }
    for (auto& child : appearanceChildren()) child->endAppearance();
}

void ViewController::runTransition(bool animated, std::function<void()> finish) {
    // The end of the one under way may start another (a completion that pops): it ends too, before
    // this one takes its place.
    while (pending_) finishPendingTransition();
    // Without animation the ending runs before this returns, with no timer and no
    // beginTransition() call to balance.
    if (!animated) {
        finish();
        return;
    }
    auto& app = Application::shared();
    app.beginTransition();
    // A transition a tap started (a pop-up closing before its work) is the tap's work until it ends.
    pending_ = std::make_shared<std::function<void()>>(tap_work::carry(std::move(finish)));
    // The timer holds the ending weakly and pending_ is its owner. Once finishPendingTransition()
    // has run and released it, a late timer finds nothing and returns.
    std::weak_ptr<std::function<void()>> weak = pending_;
    std::weak_ptr<ViewController> self = weak_from_this();
    pendingTimer_ = RunLoop::main().postAfter(kTransitionDuration, [weak, self] {
        auto task = weak.lock();
        if (!task) return;
        // Cleared before the ending is called, so the ending can start another transition without
        // finding itself still pending. The locked task keeps the closure alive meanwhile.
        if (auto s = self.lock()) s->pending_.reset(), s->pendingTimer_ = 0;
        Application::shared().endTransition();
        (*task)();
    });
}

// Ends an animated transition early, running the same steps the timer would have run. Does nothing
// when none is pending.
void ViewController::finishPendingTransition() {
    if (!pending_) return;
    // Moved out first: the ending may start a new transition, which then finds pending_ empty and
    // can store its own.
    auto task = std::move(pending_);
    RunLoop::main().cancel(pendingTimer_);
    pendingTimer_ = 0;
    Application::shared().endTransition();
    (*task)();
}

// Looks at this controller, then up its parents, since present() records the presentation on the
// root of the container chain. A screen inside a navigation controller inside tabs therefore finds
// what the tab controller presents.
ViewControllerPtr ViewController::presentedViewController() const {
    for (const ViewController* v = this; v; v = v->parent_.lock().get())
        if (v->presented_) return v->presented_;
    return nullptr;
}

ViewControllerPtr ViewController::presentingViewController() const {
    for (const ViewController* v = this; v; v = v->parent_.lock().get())
        if (auto p = v->presenting_.lock()) return p;
    return nullptr;
}

// Presentations go from the root of the presenter's container chain, into its window.
void ViewController::present(const ViewControllerPtr& vc, bool animated, std::function<void()> completion) {
    // A controller that is already presented, or is a child in a container, cannot be presented as
    // well.
    if (!vc || vc->presenting_.lock() || vc->parentViewController()) return;
    ViewControllerPtr presenter = shared_from_this();
    while (auto p = presenter->parentViewController()) presenter = p;
    if (presenter->presented_ || !presenter->isViewInWindow()) return;
    auto window = presenter->view()->window();
    // Both links are set before any hook runs, so a second present() made from viewDidLoad() or
    // viewWillAppear() on the same presenter is refused.
    presenter->presented_ = vc;
    vc->presenting_ = presenter;
    auto ownLevel = vc->presentationWindowLevel();
    // A window of its own is needed only when another one lies above. If the presenter's window is
    // last in the application's list, the controller goes into that window after all.
    if (ownLevel && Application::shared().windows().back() == window) ownLevel.reset();
    // Only a full-screen presentation in the presenter's own window hides the presenter. In other
    // cases its view stays and its appearance hooks are not called.
    bool covers = !ownLevel && vc->modalPresentationStyle == ModalPresentationStyle::FullScreen;
    if (ownLevel) {
        vc->presentationWindow_ = Window::create(window->frame());
        vc->presentationWindow_->setWindowLevel(*ownLevel);
        vc->presentationWindow_->setBackgroundColor(Color::clear());
    }
    // Loads the view, and so runs viewDidLoad(), before the presenter hears viewWillDisappear().
    auto& v = vc->view();
    v->setFrame(ownLevel ? vc->presentationWindow_->bounds() : window->bounds());
    v->autoresizingMask = FlexibleWidth | FlexibleHeight;
    if (covers) presenter->beginAppearance(false, animated);
    vc->beginAppearance(true, animated);
    if (ownLevel) {
        // Above the window that covers the presenter's; the key window stays the presenter's.
        vc->presentationWindow_->addSubview(v);
        vc->presentationWindow_->setHidden(false);
    } else {
        window->insertSubviewAbove(v, presenter->view());
    }
    // The presenter stores this closure in pending_, so capturing it strongly would make it own
    // itself until the transition ends.
    std::weak_ptr<ViewController> weakPresenter = presenter;
    presenter->runTransition(animated, [vc, weakPresenter, covers, completion = std::move(completion)] {
        vc->endAppearance();
        auto presenter = weakPresenter.lock();
        if (covers && presenter) {
            presenter->endAppearance();
            // Checked again because viewDidAppear() may already have dismissed vc. The presenter's
            // view is then back on show and must stay in the window.
            if (presenter->presented_ == vc) presenter->view()->removeFromSuperview();
        }
        if (completion) completion();
    });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // With nothing presented here, the call is passed on: to the container above if it or one of
    // its parents presents something, else to whoever presents this controller. If there is
    // neither, nothing happens and the completion is dropped.
    if (!presented_) {
        // What a container above presents, else this controller's (or its container's) presenter.
        if (auto p = parentViewController()) {
            if (p->presentedViewController()) return p->dismiss(animated, std::move(completion));
        }
        if (auto p = presentingViewController()) p->dismiss(animated, std::move(completion));
        return;
    }
    // A presentation still animating ends first, so its "did" hooks and the removal of the
    // presenter's view come before the dismissal puts that view back.
    finishPendingTransition();
    auto vc = presented_;
    // Whatever the presented controller presents goes first, at once.
    if (vc->presented_) vc->dismiss(false);
    // Must agree with the same test in present(), or the presenter would get unpaired appearance
    // calls. A presentation in its own window never hid the presenter.
    bool covers = !vc->presentationWindow_ && vc->modalPresentationStyle == ModalPresentationStyle::FullScreen;
    auto window = vc->view()->window();
    // The finished presentation took the presenter's view out of the window. It returns under the
    // leaving view, with the window's present bounds in case they changed meanwhile.
    if (covers && window && view()->superview() != window) {
        view()->setFrame(window->bounds());
        window->insertSubviewBelow(view(), vc->view());
    }
    vc->beginAppearance(false, animated);
    if (covers) beginAppearance(true, animated);
    // Cleared before the transition, so presentedViewController() no longer reports vc while it
    // leaves. The local pointer and the closure keep vc alive until its last hook has run.
    presented_.reset();
    std::weak_ptr<ViewController> self = weak_from_this();
    runTransition(animated, [vc, self, covers, completion = std::move(completion)] {
        auto presenter = self.lock();
        if (covers && presenter) presenter->endAppearance();
        vc->endAppearance();
        vc->view()->removeFromSuperview();
        // Taken out of the controller before hiding, so the controller no longer holds its window
        // once it is dismissed.
        if (auto own = std::exchange(vc->presentationWindow_, nullptr)) own->setHidden(true);
        vc->presenting_.reset();
        if (completion) completion();
    });
}

// --- Navigation bar --------------------------------------------------------------------------

BarStyle& NavigationBar::appearance() {
    // A type local to this function, distinct from the Holder of the same name in
    // itemTitleAppearance(). Bars copy this style when they are made, so a later change reaches
    // new bars and not existing ones.
    struct Holder {
        BarStyle style;
    };
    return Registry::shared<Holder>()->style;
}

bool NavigationBar::showsBackButton() const {
    auto* top = topItem();
    return backItem() && top && !top->hidesBackButton && top->leftBarButtonItems.empty();
}

// Sums up what the bar shows, for needsLayout() to compare with built_. Addresses reveal a
// replaced item or title view, and texts reveal one edited in place. New content drawn by
// layoutSubviews() has to be added here if a change to it alone is to rebuild the bar.
std::string NavigationBar::signature() const {
    std::string sig = showsBackButton() ? "<" : "";
    for (auto* item : items) sig += std::to_string(reinterpret_cast<std::uintptr_t>(item)) + "/";
    if (auto* top = topItem()) {
        sig += top->displayTitle() + "/" +
               std::to_string(reinterpret_cast<std::uintptr_t>(top->titleView.get()));
        for (auto* list : {&top->leftBarButtonItems, &top->rightBarButtonItems})
            for (auto& i : *list)
                sig += "/" + std::to_string(reinterpret_cast<std::uintptr_t>(i.get())) + i->displayText();
    }
    return sig;
}

void NavigationBar::didCreate() {
    // Made once and kept apart from itemViews_, so a rebuild leaves it in place. layoutSubviews()
    // dereferences it, so it must exist before the first layout.
    hairline_ = add<ImageView>({0, bounds().height(), bounds().width(), 0.5});
}

// Rebuilds the bar's content from nothing: old item views leave, then the back button, left items,
// right items and title are placed anew. With no items the bar is left with just its hairline.
void NavigationBar::layoutSubviews() {
    // Recorded at the start so that needsLayout() stops reporting a difference once this pass has
    // run.
    built_ = signature();
    hairline_->setFrame({0, bounds().height(), bounds().width(), 0.5});
    hairline_->image = style.shadowImage;
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    auto* top = topItem();
    if (!top) return;
    const double h = bounds().height();
    auto itemView = [&](const BarButtonItemPtr& item) -> ViewPtr {
        if (item->customView) return item->customView;
        if (item->systemItem == BarButtonItem::SystemItem::FixedSpace ||
            item->systemItem == BarButtonItem::SystemItem::FlexibleSpace)
            return nullptr;
        auto b = Button::create(Button::Type::System, {0, 0, 60, h});
        // The display text stands in only when there is neither title nor image, so a Done item
        // reads "Done" while an image item gets no added words.
        b->setTitle(item->title.empty() && !item->image ? item->displayText() : item->title);
        b->setImage(item->image);
        b->setEnabled(item->enabled);
        b->tag = item->tag;
        // The button does not keep the item alive. The action is looked up at the tap, so one
        // replaced after layout still works, and a tap after the item is gone does nothing.
        std::weak_ptr<BarButtonItem> weak = item;
        b->addTarget(
            [weak](Control&) {
                if (auto i = weak.lock(); i && i->action) i->action();
            },
            TouchUpInside);
        return b;
    };
    // The free space between the two sides, narrowed by place() as views are added. In a bar 320
    // wide, right starts at 312; a view 60 wide goes at x = 252, and the next one from the right
    // ends there.
    double left = 8, right = bounds().width() - 8;
    auto place = [&](const ViewPtr& v, bool fromLeft) {
        if (!v) return;
        Rect f = v->frame();
        double w = f.width() > 0 ? f.width() : 60;
        v->setFrame({fromLeft ? left : right - w, (h - f.height()) / 2, w, f.height() > 0 ? f.height() : h});
        (fromLeft ? left : right) += fromLeft ? w : -w;
        addSubview(v);
        itemViews_.push_back(v);
    };
    if (showsBackButton()) {
        auto back = Button::create(Button::Type::System, {0, 0, 60, h});
        auto* prev = backItem();
        // A back item set on the previous screen decides the text, even if its title is empty;
        // otherwise that screen's title does. "Home" gives "< Home", and an empty text gives "<
        // Back".
        std::string title = prev->backBarButtonItem ? prev->backBarButtonItem->title : prev->title;
        back->setTitle("< " + (title.empty() ? std::string("Back") : title));
        back->name = "back";
        // The bar holds the button and the button holds this closure, so a strong reference would
        // keep the bar alive for good.
        std::weak_ptr<View> weakBar = weak_from_this();
        back->addTarget(
            [weakBar](Control&) {
                if (auto bar = std::static_pointer_cast<NavigationBar>(weakBar.lock()); bar && bar->onBack)
                    bar->onBack();
            },
            TouchUpInside);
        place(back, true);
    }
    for (auto& item : top->leftBarButtonItems) place(itemView(item), true);
    // Filled from the edge inwards starting with the last item, so the list reads left to right on
    // screen. For [a, b], both 60 wide in a bar 320 wide, b is at 252 and a at 192.
    for (auto it = top->rightBarButtonItems.rbegin(); it != top->rightBarButtonItems.rend(); ++it)
        place(itemView(*it), false);
    ViewPtr title = top->titleView;
    if (!title && !top->title.empty()) {
        auto label = Label::create({}, top->title);
        label->font = style.titleTextAttributes.font.value_or(Font::boldSystem(17));
        label->textColor = style.titleTextAttributes.color.value_or(Color::black());
        label->setFrame({0, 0, label->sizeThatFits({}).width, h});
        title = label;
    }
    if (title) {
        Rect f = title->frame();
        // Centred on the whole bar, whatever room the items take: a title 100 wide in a bar 320
        // wide starts at 110.
        title->setFrame({(bounds().width() - f.width()) / 2, (h - f.height()) / 2, f.width(), f.height()});
        addSubview(title);
        // A title view is listed with the rest, so the next rebuild takes it out again even if the
        // top item has changed.
        itemViews_.push_back(title);
    }
}

// --- Navigation controller -------------------------------------------------------------------

namespace {
// The edge-swipe back gesture's own delegate: it begins only over a stack of two or more.
class EdgePanDelegate : public GestureRecognizerDelegate {
  public:
    explicit EdgePanDelegate(std::weak_ptr<NavigationController> nav) : nav_(std::move(nav)) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override {
        auto nav = nav_.lock();
        if (!nav || nav->viewControllers().size() < 2) return false;
        // As on the phone: a screen that hides the back button or puts an item of its own in its
        // place is not swiped away either (a first screen shown over the login screen).
        auto top = nav->topViewController();
        return top && !top->navigationItem.hidesBackButton && top->navigationItem.leftBarButtonItems.empty();
    }

  private:
    // Weak because the navigation controller owns this delegate through edgePanDelegate_.
    std::weak_ptr<NavigationController> nav_;
};
}  // namespace

std::shared_ptr<NavigationController> NavigationController::create(const ViewControllerPtr& root) {
    return createWith<NavigationController>(root);
}

void NavigationController::loadView() {
    auto v = View::create(Screen::bounds());
    // Set before anything below asks for view(); layoutContent() does, and with no view set that
    // would enter loadView() again.
    setView(v);
    bar_ = navigationBar();
    v->addSubview(bar_);
    v->addGestureRecognizer(interactivePopGestureRecognizer());
    // A stack set before the view existed chose shown_ but placed nothing. Its view is loaded and
    // put under the bar here.
    if (shown_) v->insertSubviewBelow(shown_->view(), bar_);
    layoutContent();
}

// Made on first use, apart from the controller's view, because transition() fills its items even
// before that view loads. The frame starts at 20 and is 44 high, ending at 64, the value of
// kBarHeight.
const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = View::make<NavigationBar>({0, 20, Screen::width(), 44});
        bar_->setHidden(barHidden_);
        // The controller owns the bar and the bar owns onBack, so a strong capture would be a
        // cycle.
        std::weak_ptr<ViewController> weak = weak_from_this();
        bar_->onBack = [weak] {
            if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->pop(true);
        };
    }
    return bar_;
}

const std::shared_ptr<ScreenEdgePanGestureRecognizer>&
NavigationController::interactivePopGestureRecognizer() {
    if (!edgePan_) {
        edgePan_ = std::make_shared<ScreenEdgePanGestureRecognizer>();
        edgePan_->edges = ScreenEdgePanGestureRecognizer::Left;
        std::weak_ptr<NavigationController> weak =
            std::static_pointer_cast<NavigationController>(shared_from_this());
        edgePanDelegate_ = std::make_shared<EdgePanDelegate>(weak);
        edgePan_->delegate = edgePanDelegate_;
        edgePan_->addTarget([weak](GestureRecognizer& g) {
            if (auto nav = weak.lock()) nav->handleNavigationTransition(g);
        });
    }
    return edgePan_;
}

void NavigationController::handleNavigationTransition(GestureRecognizer& g) {
    auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
    // Only the end of the pan matters; nothing moves while it is under way. The stack is checked
    // here too because another recogniser may call this without passing the edge gesture's
    // delegate.
    if (!pan || g.state() != GestureRecognizer::State::Ended || stack_.size() < 2) return;
    // The pan must have gone more than a third of the width: over about 107 points in a view 320
    // wide. A shorter pan leaves the stack as it is.
    if (pan->translationIn(view().get()).x > view()->bounds().width() / 3) pop(true);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    // Remembered even without a bar, as navigationBar() and layoutContent() apply it later.
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
}

std::vector<ViewControllerPtr> NavigationController::appearanceChildren() const {
    return shown_ ? std::vector<ViewControllerPtr>{shown_} : std::vector<ViewControllerPtr>{};
}

void NavigationController::push(const ViewControllerPtr& vc, bool animated) {
    // A controller can be on the stack once; pushing it again is ignored.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    auto stack = stack_;
    stack.push_back(vc);
    transition(std::move(stack), animated);
}

ViewControllerPtr NavigationController::pop(bool animated) {
    // The bottom screen cannot be popped. Null tells the caller that nothing changed.
    if (stack_.size() < 2) return nullptr;
    auto top = stack_.back();
    transition({stack_.begin(), stack_.end() - 1}, animated);
    return top;
}

// From [A, B, C, D], popping to B returns [C, D] and leaves [A, B]. If vc is already on top, or is
// not on the stack, the result is empty and no transition starts.
std::vector<ViewControllerPtr> NavigationController::popTo(const ViewControllerPtr& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end()) return {};
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    if (!popped.empty()) transition({stack_.begin(), it + 1}, animated);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRoot(bool animated) {
    if (stack_.empty()) return {};
    return popTo(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> stack, bool animated) {
    transition(std::move(stack), animated);
}

// The one place where the stack changes: push, pops and setViewControllers() give it the complete
// new stack. It updates parents and bar items first, then replaces the shown view if the top
// differs.
void NavigationController::transition(std::vector<ViewControllerPtr> stack, bool animated) {
    // The previous change must be over before shown_ and the stack are read, since its ending may
    // itself push or pop.
    finishPendingTransition();
    auto keep = shared_from_this();
    for (auto& old : stack_)
        if (std::find(stack.begin(), stack.end(), old) == stack.end()) old->removeFromParentViewController();
    for (auto& vc : stack) addChildViewController(vc);
    stack_ = std::move(stack);
    navigationBar()->items.clear();
    // These are plain pointers into the controllers, valid because stack_ owns them. The list has
    // to be rebuilt whenever stack_ changes.
    for (auto& vc : stack_) bar_->items.push_back(&vc->navigationItem);

    // A pushed screen that hides the bottom bar hides its tab bar controller's bar while on top.
    if (auto tabs = tabBarController()) {
        // Counts any screen above the bottom one, not just the top, so the bar stays hidden when
        // another screen is pushed over one that hides it. The min() keeps the start within an
        // empty stack.
        bool hide = std::any_of(stack_.begin() + std::min<std::size_t>(1, stack_.size()), stack_.end(),
                                [](auto& vc) { return vc->hidesBottomBarWhenPushed; });
        tabs->setTabBarHidden(hide);
    }
    auto from = shown_;
    auto to = topViewController();
    // Changes below the top screen stop here: the bar has its new items and no view or appearance
    // call is needed.
    if (from == to) return;
    shown_ = to;
    // shown_ is already set, so loadView() can place that screen when the view is first wanted.
    if (!isViewLoaded()) return;
    // Appearance calls only while the navigation controller itself is on the screen.
    bool appeared = isAppeared();
    // Loaded before the leaving screen is told, so viewDidLoad() precedes its viewWillDisappear().
    if (to) to->view();
    // Loading the view may have started another transition (a screen that leaves at once): that one
    // decided what shows.
    if (shown_ != to) return;
    if (appeared && from) from->beginAppearance(false, animated);
    if (appeared && to) to->beginAppearance(true, animated);
    if (to) {
        to->view()->setFrame(view()->bounds());
        to->view()->autoresizingMask = FlexibleWidth | FlexibleHeight;
        view()->insertSubviewBelow(to->view(), bar_);
    }
    // With the controller itself not appeared, the views are exchanged at once and no hooks run
    // here.
    if (!appeared) {
        if (from && from->view()->superview() == view()) from->view()->removeFromSuperview();
        return;
    }
    std::weak_ptr<ViewController> self = weak_from_this();
    // Animates only between two screens; a first screen or an emptied stack changes at once. The
    // captured pointers keep a popped screen alive until its viewDidDisappear().
    runTransition(animated && from && to, [self, from, to] {
        auto nav = std::static_pointer_cast<NavigationController>(self.lock());
        // The old view stays if a later transition has shown it again or it has moved to another
        // parent view.
        if (from && nav && nav->shown_ != from && from->view()->superview() == nav->view())
            from->view()->removeFromSuperview();
        if (from) from->endAppearance();
        if (to) to->endAppearance();
    });
}

void NavigationController::viewWillLayoutSubviews() {
    layoutContent();
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    bar_->setFrame({0, 20, b.width(), 44});
    bar_->setHidden(barHidden_);
    // The screen fills the whole view and runs beneath the bar. One that is not loaded yet is left
    // alone, so layout does not force it to load.
    if (shown_ && shown_->isViewLoaded()) shown_->view()->setFrame(b);
}

// --- Tab bar controller ----------------------------------------------------------------------

TitleStyle& TabBarController::itemTitleAppearance() {
    // rebuildBar() reads this style anew for its buttons, so a change shows the next time they are
    // made.
    struct Holder {
        TitleStyle style;
    };
    return Registry::shared<Holder>()->style;
}

void TabBarController::loadView() {
    auto v = View::create(Screen::bounds());
    // Set first because showSelected() may call view(), which would otherwise start loading again.
    setView(v);
    v->addSubview(tabBar());
    rebuildBar();
    // Places the tab's screen if the controller is appearing or its view is in a window; otherwise
    // willStartAppearing() tries again later.
    showSelected(false);
}

const std::shared_ptr<TabBar>& TabBarController::tabBar() {
    if (!bar_) {
        Rect s = Screen::bounds();
        bar_ = View::make<TabBar>({0, s.height() - TabBar::kHeight, s.width(), TabBar::kHeight});
        bar_->autoresizingMask = FlexibleWidth | FlexibleTopMargin;
    }
    return bar_;
}

void TabBarController::setTabBarHidden(bool hidden) {
    // Goes through tabBar(), which makes the bar if needed, so a navigation controller can hide it
    // before this controller's view has loaded.
    tabBar()->setHidden(hidden);
}

std::vector<ViewControllerPtr> TabBarController::appearanceChildren() const {
    return shown_ ? std::vector<ViewControllerPtr>{shown_} : std::vector<ViewControllerPtr>{};
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> tabs, bool) {
    for (auto& old : tabs_)
        if (std::find(tabs.begin(), tabs.end(), old) == tabs.end()) old->removeFromParentViewController();
    for (auto& vc : tabs) addChildViewController(vc);
    tabs_ = std::move(tabs);
    // The index is kept, not the controller. The initial -1 becomes 0 with the first tabs; index 3
    // becomes 1 when only two tabs remain; no tabs gives -1.
    selected_ = tabs_.empty() ? -1 : std::clamp(selected_, 0, static_cast<int>(tabs_.size()) - 1);
    if (!isViewLoaded()) return;
    rebuildBar();
    showSelected(true);
}

ViewControllerPtr TabBarController::selectedViewController() const {
    return selected_ >= 0 && selected_ < static_cast<int>(tabs_.size()) ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    selected_ = index;
    if (!isViewLoaded()) return;
    // The buttons are made again so the right one is marked selected. For the tab already on show,
    // showSelected() then finds nothing to change.
    rebuildBar();
    showSelected(true);
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& vc) {
    auto it = std::find(tabs_.begin(), tabs_.end(), vc);
    if (it != tabs_.end()) setSelectedIndex(static_cast<int>(it - tabs_.begin()));
}

bool TabBarController::selectTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    // The delegate's calls may release the last outside reference to this controller, which is
    // still needed afterwards.
    auto keep = shared_from_this();
    auto d = delegate.lock();
    // Only this path asks the delegate. setSelectedIndex() called directly skips both the question
    // and the notice.
    if (d && !d->shouldSelect(*this, tabs_[index])) return false;
    setSelectedIndex(index);
    if (d) d->didSelect(*this, tabs_[index]);
    return true;
}

void TabBarController::rebuildBar() {
    auto& bar = tabBar();
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    // The tabs share the width equally: four in a bar 320 wide get 80 each. No tabs gives 0
    // instead of a division by zero.
    double w = tabs_.empty() ? 0 : bar->bounds().width() / tabs_.size();
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        auto& item = tabs_[i]->tabBarItem;
        auto b = bar->add<Button>({w * i, 0, w, TabBar::kHeight});
        b->setTitle(item.title);
        const auto& shift = item.titlePositionAdjustment;
        // Equal and opposite insets move the title without changing its room: y = -3 gives -3 and
        // 3, which lifts it by three points.
        b->titleEdgeInsets = {shift.y, shift.x, -shift.y, -shift.x};
        auto& look = itemTitleAppearance();
        for (unsigned state : {unsigned(StateNormal), unsigned(StateSelected)}) {
            auto attrs = item.titleStyle.get(state);
            // The shared style is used only when the item has none for this state; the two are not
            // merged. An item style with just a font therefore gets the default blue or gray, not
            // the shared colour.
            if (!attrs) attrs = look.get(state);
            b->setTitleColor(attrs && attrs->color
                                 ? attrs->color
                                 : std::optional<Color>(state ? Color::systemBlue() : Color::gray()),
                             state);
            // The label has one font for both states, so the normal state's font decides.
            if (attrs && attrs->font && state == StateNormal) b->titleLabel()->font = *attrs->font;
        }
        b->setImage(item.image);
        b->setImage(item.selectedImage, StateSelected);
        b->setSelected(static_cast<int>(i) == selected_);
        b->tag = static_cast<int>(i);
        b->addTarget(
            [weak, i](Control&) {
                if (auto tabs = weak.lock()) tabs->selectTab(static_cast<int>(i));
            },
            TouchUpInside);
        buttons_.push_back(b);
    }
}

void TabBarController::showSelected(bool appearance) {
    auto from = shown_;
    auto to = selectedViewController();
    if (from == to) return;
    // Waits without touching shown_, so a later call still sees a difference and does the work.
    if (!isAppeared() && !isAppearing() && !view()->window()) return;
    shown_ = to;
    if (to) to->view();
    // While the controller is still appearing, beginAppearance() passes the calls to the shown
    // child itself; making them here as well would repeat them.
    bool appeared = appearance && isAppeared();
    if (appeared && from) from->beginAppearance(false, false);
    if (appeared && to) to->beginAppearance(true, false);
    if (from && from->isViewLoaded() && from->view()->superview() == view())
        from->view()->removeFromSuperview();
    if (to) {
        to->view()->setFrame(view()->bounds());
        to->view()->autoresizingMask = FlexibleWidth | FlexibleHeight;
        view()->insertSubviewBelow(to->view(), tabBar());
    }
    // Tabs change without animation, so the "did" hooks follow as soon as the views are exchanged.
    if (appeared && from) from->endAppearance();
    if (appeared && to) to->endAppearance();
}

void TabBarController::viewWillLayoutSubviews() {
    Rect b = view()->bounds();
    tabBar()->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
    // The tab's screen takes the full bounds and runs beneath the bar. In a view 568 high, the bar
    // starts at 519.
    if (shown_ && shown_->isViewLoaded()) shown_->view()->setFrame(b);
}

}  // namespace platform::ui
