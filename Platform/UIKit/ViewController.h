#pragma once
// View controllers and their containers: the navigation controller and the tab bar controller,
// presentation and dismissal, navigation items and bar items.
//
// Life cycle, as the phone runs it (B is the new screen, A the one it covers):
//   push B:     B.viewDidLoad, A.viewWillDisappear, B.viewWillAppear, A.viewDidDisappear, B.viewDidAppear
//   pop B:      B.viewWillDisappear, A.viewWillAppear, B.viewDidDisappear, A.viewDidAppear, ~B
//   present B:  B.viewDidLoad, A.viewWillDisappear, B.viewWillAppear, B.viewDidAppear, A.viewDidDisappear
//   dismiss B:  B.viewWillDisappear, A.viewWillAppear, A.viewDidAppear, B.viewDidDisappear, ~B
// A presentation over the full screen (alert controllers) leaves A's appearance alone. Animated
// transitions end kTransitionDuration seconds later on the main loop's clock; the "did" calls and
// completions come then. Without animation everything happens at once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/SharedSelf.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/View.h"

namespace platform::ui {

class NavigationController;
class TabBarController;
class DrawerController;
class ViewController;
class PanGestureRecognizer;
class ScreenEdgePanGestureRecognizer;
class GestureRecognizerDelegate;
using ViewControllerPtr = std::shared_ptr<ViewController>;

constexpr double kTransitionDuration = 0.35;

// Names a view controller class once, in its class body (a public part):
//   class AboutViewController : public BaseViewController {
//     public:
//       LOCKAPP_SCREEN(AboutViewController);
// The name is what the screen makers, the terminal and the screen dump know it by; ScreenSelf lets the
// makers check that a screen named itself rather than inheriting its base's name.
#define LOCKAPP_SCREEN(Class)                         \
    using ScreenSelf = Class;                         \
    static constexpr const char* kClassName = #Class; \
    std::string className() const override {          \
        return kClassName;                            \
    }                                                 \
    static_assert(true)

// An item of a navigation bar or a toolbar: a title, an image or a custom view, and an action.
class BarButtonItem {
  public:
    enum class SystemItem { None, FixedSpace, FlexibleSpace, Done, Cancel, Add };
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, std::function<void()> action = {});
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, std::function<void()> action = {});
    static std::shared_ptr<BarButtonItem> withView(ViewPtr view);
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);
    static std::shared_ptr<BarButtonItem> system(SystemItem item, std::function<void()> action = {});

    std::string title;
    ImagePtr image;
    ViewPtr customView;
    SystemItem systemItem = SystemItem::None;
    double width = 0;
    bool enabled = true;
    std::optional<Color> tintColor;
    int tag = 0;
    std::function<void()> action;
    // What the item shows: its title, else the custom view's text, else the image name.
    std::string displayText() const;
};
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

struct NavigationItem {
    std::string title;
    ViewPtr titleView;
    std::vector<BarButtonItemPtr> leftBarButtonItems;
    std::vector<BarButtonItemPtr> rightBarButtonItems;
    BarButtonItemPtr backBarButtonItem;
    bool hidesBackButton = false;
    void setLeftBarButtonItem(BarButtonItemPtr i) { leftBarButtonItems = {std::move(i)}; }
    void setRightBarButtonItem(BarButtonItemPtr i) { rightBarButtonItems = {std::move(i)}; }
    // The title as the bar shows it: the title view's text, else the title.
    std::string displayTitle() const;
};

struct TabBarItem {
    std::string title;
    ImagePtr image;
    ImagePtr selectedImage;
    std::string badgeValue;
    int tag = 0;
    TitleStyle titleStyle;          // normal and selected text colours and fonts
    Point titlePositionAdjustment;  // moves the title from its place (y < 0: up)
};

enum class ModalPresentationStyle { FullScreen, OverFullScreen };

// A controller hands itself out as another of its classes (a data source, a delegate, ...) with
// selfAs<T>(), and to callbacks that may outlive it with weakAs<T>().
class ViewController : public Responder, public SharedSelf<ViewController> {
  public:
    // A navigation bar's height with the status bar; screens that draw their own bar use it too.
    static constexpr double kBarHeight = 64;

    template <class T = ViewController, class... Args>
    static std::shared_ptr<T> create(Args&&... args) {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...));
    }
    ~ViewController() override;

    // The view, loaded on first use: loadView() then viewDidLoad().
    const ViewPtr& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Makes the view (a plain view over the main screen); override to make another.
    virtual void loadView();
    void setView(ViewPtr v);
    // Whether the controller's view is in a window now.
    bool isViewInWindow() const;
    // Whether the controller is the root of one of the application's windows.
    bool isWindowRoot() const;

    // --- Life cycle hooks (subclasses call the base first).
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Whether the controller has appeared and not begun to disappear.
    bool isAppeared() const { return appearance_ == Appearance::Appeared; }
    bool isAppearing() const { return appearance_ == Appearance::Appearing; }

    // --- Title and items.
    const std::string& title() const { return navigationItem.title; }
    void setTitle(const std::string& t);
    NavigationItem navigationItem;
    TabBarItem tabBarItem;
    bool hidesBottomBarWhenPushed = false;
    bool automaticallyAdjustsScrollViewInsets = true;
    int preferredStatusBarStyle = 0;

    // --- Containment.
    ViewControllerPtr parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    // The nearest navigation / tab bar controller containing this one.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    // The nearest side-drawer container (DrawerController.h) containing this one; none outside one.
    std::shared_ptr<DrawerController> drawerController() const;

    // --- Presentation. As on the phone, nothing is presented (and the completion never runs)
    // when the presenter's view is not in a window or it presents another controller already.
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    void present(const ViewControllerPtr& vc, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, this controller.
    void dismiss(bool animated, std::function<void()> completion = {});
    // A level here (alert controllers): when another window lies above the presenter's (a pop-up),
    // the controller is presented in a window of its own at that level instead of over the
    // presenter in the presenter's window.
    virtual std::optional<WindowLevel> presentationWindowLevel() const { return std::nullopt; }
    // What this controller, or a container above it, presents.
    ViewControllerPtr presentedViewController() const;
    // Who presents this controller, or the container above it.
    ViewControllerPtr presentingViewController() const;
    // The topmost controller shown by this one: through presentations, navigation tops, tabs and
    // the first of a container's shown children.
    ViewControllerPtr visibleViewController();

    Responder* nextResponder() const override;
    virtual std::string className() const;

    ViewController() = default;

  protected:
    // Containers: the child whose view is on screen now (appearance calls go to it).
    virtual std::vector<ViewControllerPtr> appearanceChildren() const { return {}; }
    // Called as the screen starts to appear, before viewWillAppear: what it put off until it shows.
    virtual void willStartAppearing() {}
    // Finishes now, or after kTransitionDuration on the main loop when animated. A transition
    // started while another of this controller is under way first finishes that one.
    void runTransition(bool animated, std::function<void()> finish);
    void finishPendingTransition();

  public:
    // Appearance transitions, for containers and windows (not for screens to call).
    void beginAppearance(bool appearing, bool animated);
    void endAppearance();

  private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    friend class Window;
    ViewPtr view_;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    ViewControllerPtr presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<Window> presentationWindow_;  // while presented in a window of its own
    Appearance appearance_ = Appearance::Disappeared;
    bool animatedAppearance_ = false;
    std::shared_ptr<std::function<void()>> pending_;
    RunLoop::TimerId pendingTimer_ = 0;
};

// The look of a bar.
struct BarStyle {
    std::optional<Color> barTintColor;
    std::optional<Color> tintColor;
    bool translucent = true;
    int barStyle = 0;
    ImagePtr backgroundImage;
    ImagePtr shadowImage;
    TextAttributes titleTextAttributes;
};

// The navigation bar: title, items and look; the navigation controller fills it.
class NavigationBar : public View {
  public:
    // Made with the look of appearance(), the style every navigation bar takes when made.
    BarStyle style = appearance();
    static BarStyle& appearance();
    // The items of the stack, bottom first (set by the controller).
    std::vector<const NavigationItem*> items;
    const NavigationItem* topItem() const { return items.empty() ? nullptr : items.back(); }
    const NavigationItem* backItem() const { return items.size() < 2 ? nullptr : items[items.size() - 2]; }
    // The bar's back button is showing (there is a back item, no left items, not hidden).
    bool showsBackButton() const;
    // Runs when the back button is tapped (the controller pops).
    std::function<void()> onBack;
    // The hairline along the bar's bottom edge: an image view 0.5 points high, just below the bar,
    // showing the style's shadowImage. Screens find it among the bar's subviews to hide it.
    const std::shared_ptr<ImageView>& hairline() const { return hairline_; }
    std::string describe() const override { return "navigation bar"; }
    // The bar shows its items as views: the back button, the left items, the title (or title
    // view) and the right items.
    void layoutSubviews() override;
    bool needsLayout() const override { return View::needsLayout() || signature() != built_; }
    std::string dumpLine() const override { return "nav:"; }
    DumpStyle dumpStyle() const override { return DumpStyle::Inline; }

  protected:
    void didCreate() override;

  private:
    std::string signature() const;
    std::string built_;
    std::vector<ViewPtr> itemViews_;
    std::shared_ptr<ImageView> hairline_;
};

class NavigationController : public ViewController {
  public:
    static std::shared_ptr<NavigationController> create(const ViewControllerPtr& root = nullptr);
    template <class T, class... Args>
    static std::shared_ptr<T> createWith(const ViewControllerPtr& root, Args&&... args) {
        auto nav = std::shared_ptr<T>(new T(std::forward<Args>(args)...));
        if (root) nav->setViewControllers({root}, false);
        return nav;
    }

    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    virtual void push(const ViewControllerPtr& vc, bool animated);
    virtual ViewControllerPtr pop(bool animated);
    std::vector<ViewControllerPtr> popTo(const ViewControllerPtr& vc, bool animated);
    std::vector<ViewControllerPtr> popToRoot(bool animated);
    void setViewControllers(std::vector<ViewControllerPtr> stack, bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // The system's edge-swipe back gesture. Its delegate may be replaced; its target is the
    // interactive pop, which another recogniser (a screen's full-screen pan) may call instead.
    const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer();
    // The interactive pop: a pan that ends far enough to the right pops the top screen.
    void handleNavigationTransition(GestureRecognizer& pan);

    void loadView() override;
    void viewWillLayoutSubviews() override;
    LOCKAPP_SCREEN(NavigationController);

  public:
    NavigationController() = default;

  protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;

  private:
    void transition(std::vector<ViewControllerPtr> stack, bool animated);
    void layoutContent();
    std::vector<ViewControllerPtr> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> edgePan_;
    std::shared_ptr<GestureRecognizerDelegate> edgePanDelegate_;
    bool barHidden_ = false;
    ViewControllerPtr shown_;  // the controller whose view is in the content area
};

class TabBarController;
class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelect(TabBarController&, const ViewControllerPtr&) { return true; }
    virtual void didSelect(TabBarController&, const ViewControllerPtr&) {}
};

// The tab bar: one button per tab along the bottom; tapping one selects its tab.
class TabBar : public View {
  public:
    BarStyle style;
    std::optional<Color> selectedImageTintColor;
    ImagePtr selectionIndicatorImage;
    std::string describe() const override { return "tab bar"; }
    std::string dumpLine() const override { return "tabs:"; }
    DumpStyle dumpStyle() const override { return DumpStyle::Inline; }
    static constexpr double kHeight = 49;
};

class TabBarController : public ViewController {
  public:
    static std::shared_ptr<TabBarController> create() { return ViewController::create<TabBarController>(); }
    const std::vector<ViewControllerPtr>& viewControllers() const { return tabs_; }
    void setViewControllers(std::vector<ViewControllerPtr> tabs, bool animated = false);
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& vc);
    // A tab chosen as a user would: asks the delegate, selects, tells the delegate.
    bool selectTab(int index);
    const std::shared_ptr<TabBar>& tabBar();
    void setTabBarHidden(bool hidden);
    std::weak_ptr<TabBarControllerDelegate> delegate;
    // The look of every tab item's title (normal and selected colours and fonts).
    static TitleStyle& itemTitleAppearance();

    void loadView() override;
    void viewWillLayoutSubviews() override;
    LOCKAPP_SCREEN(TabBarController);

  public:
    TabBarController() = default;

  protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;
    void willStartAppearing() override { showSelected(false); }

  private:
    void rebuildBar();
    // Puts the selected tab's screen on show; until the tab screen itself shows, it only waits, as on
    // the phone a tab's view loads once its tab shows: tabs replaced before that never load theirs.
    void showSelected(bool appearance);
    std::vector<ViewControllerPtr> tabs_;
    std::shared_ptr<TabBar> bar_;
    std::vector<std::shared_ptr<Button>> buttons_;
    int selected_ = -1;
    ViewControllerPtr shown_;
};

}  // namespace platform::ui
