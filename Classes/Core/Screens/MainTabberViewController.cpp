/*
 * Builds a tab bar screen whose bar shows its own item controls in place of the system buttons.
 * lookFor supplies matching lists of screen classes, images and titles, and the position in those
 * lists ties a tab's controller to its item. The controllers and items are made once, when the
 * view loads. A tap resets all items to their plain look, selects the controller by the item's tag
 * and then highlights the tapped item.
 */
#include "Classes/Core/Screens/MainTabberViewController.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"

using namespace platform::ui;

namespace {
// Item i has tag 100 + i, which keeps the items clear of tag 0, the default of every view, when
// they are looked up by tag.
constexpr int kFirstTag = 100;

struct TabLook {
    // Parallel lists: entry i of each describes tab i, so all four must have the same length.
    std::vector<std::string> classes, images, selected, titles;
};

TabLook lookFor(bool allowAuth) {
    if (allowAuth)
        return {{"SummarizeViewController", "KeyViewController", "SettingViewController"},
                {"summarize", "Locker", "Setting"},
                {"summarize_Selected", "Locker_selected", "Setting_selected"},
                {"概述", "管理", "设置"}};
    return {{"SummarizeViewController", "SettingViewController"},
            {"summarize", "Setting"},
            {"summarize_Selected", "Setting_selected"},
            {"概述", "设置"}};
}
}  // namespace

// The last argument, the selected image, is not stored; callers pass it to becomeSelectImg when
// needed. The icon is centred by (w - 22) / 2, which is 51.5 for a width of 125.
std::shared_ptr<TabBarItemControl> TabBarItemControl::addTo(const ViewPtr& parent, const Rect& frame,
                                                            const std::string& imageName,
                                                            const std::string& title, const std::string&) {
    auto control = parent->add<TabBarItemControl>(frame);
    // Starts out deaf to touches; _initTabBar switches them on along with the action.
    control->userInteractionEnabled = false;
    const double w = frame.width();
    control->headerImgView = control->add<ImageView>({(w - 22) / 2, 8, 22, 20});
    control->headerImgView->image = Image::named(imageName);
    control->headerImgView->contentMode = ContentMode::ScaleAspectFit;
    control->headerImgView->userInteractionEnabled = false;
    control->heaerLable = control->add<Label>({0, 28, w, 20});
    control->heaerLable->setText(title);
    control->heaerLable->font = Font::system(10);
    control->heaerLable->textColor = Color::black();
    control->heaerLable->textAlignment = TextAlignment::Center;
    control->heaerLable->setBackgroundColor(Color::clear());
    return control;
}

// Changes background, icon and text colour together; becomeDetailImg sets the same three back, so
// an addition to one belongs in the other too.
void TabBarItemControl::becomeSelectImg(const std::string& imageName) {
    setBackgroundColor(Color::black());
    headerImgView->image = Image::named(imageName);
    heaerLable->textColor = Color::white();
}

void TabBarItemControl::becomeDetailImg(const std::string& imageName) {
    setBackgroundColor(Color::white());
    headerImgView->image = Image::named(imageName);
    heaerLable->textColor = Color::black();
}

bool MainTabberViewController::allowsAuth() {
    // Exactly "Y" turns the middle tab on; any other text, an empty one included, gives two tabs.
    // The value is read afresh on each call.
    return SaveUserDataHelp::readUserText("allow_auth") == "Y";
}

void MainTabberViewController::viewDidLoad() {
    BaseTabbarViewController::viewDidLoad();
    _initViewControllers();
    _initTabBar();
}

void MainTabberViewController::_initViewControllers() {
    std::vector<ViewControllerPtr> tabs;
    for (const auto& name : lookFor(allowsAuth()).classes) {
        auto screen = ScreenMakers::make(name);
        // A name without a maker still gets a blank screen, since leaving it out would shift the
        // later tabs against their items.
        if (!screen) screen = ViewController::create();
        auto nav = BaseNavigationController::create(screen);
        nav->setNavigationBarHidden(true);
        tabs.push_back(nav);
    }
    setViewControllers(tabs);
}

// Loops over a copy, because removing a view changes the bar's own list. Item controls survive as
// long as TabBarItemControl does not derive from Button.
void MainTabberViewController::removeSystemTabButtons() {
    // The bar's own buttons give way to the item controls.
    for (auto& sub : std::vector<ViewPtr>(tabBar()->subviews()))
        if (std::dynamic_pointer_cast<Button>(sub)) sub->removeFromSuperview();
}

void MainTabberViewController::_initTabBar() {
    removeSystemTabButtons();
    const auto look = lookFor(allowsAuth());
    // Tabs share the width equally: on a 375 point screen three get 125 each and two get 187.5.
    const double w = Screen::width() / static_cast<double>(look.titles.size());
    auto self = selfAs<MainTabberViewController>();
    for (std::size_t i = 0; i < look.titles.size(); ++i) {
        // The frame is a square of side w, whatever the bar's height; the icon and title take up
        // only its top 48 points.
        auto item = TabBarItemControl::addTo(tabBar(), {i * w, 0, w, w}, look.images[i], look.titles[i],
                                             look.selected[i]);
        item->tag = kFirstTag + static_cast<int>(i);
        item->userInteractionEnabled = true;
        item->addTarget(self, &MainTabberViewController::itemAction, TouchUpInside);
        if (i == 0) item->becomeSelectImg(look.selected[i]);
    }
}

void MainTabberViewController::itemAction(Control& sender) {
    // Has to come before the highlight below, as it would otherwise wipe that out again.
    becomeAllTabberImg();
    const int index = sender.tag - kFirstTag;
    setSelectedIndex(index);
    // Repeated after the selection, so that system buttons present in the bar by then do not cover
    // the items.
    removeSystemTabButtons();
    const auto look = lookFor(allowsAuth());
    // The index comes from the sender's tag, so it is checked against the list before use.
    if (auto* item = dynamic_cast<TabBarItemControl*>(&sender);
        item && index >= 0 && index < static_cast<int>(look.selected.size()))
        item->becomeSelectImg(look.selected[index]);
}

void MainTabberViewController::becomeAllTabberImg() {
    const auto look = lookFor(allowsAuth());
    // A tag with no item control behind it yields null and is skipped.
    for (std::size_t i = 0; i < look.images.size(); ++i)
        if (auto item = std::dynamic_pointer_cast<TabBarItemControl>(
                tabBar()->viewWithTag(kFirstTag + static_cast<int>(i))))
            item->becomeDetailImg(look.images[i]);
}

void MainTabberViewController::viewWillAppear(bool animated) {
    BaseTabbarViewController::viewWillAppear(animated);
    // Hides the bar of the navigation controller around the tabs; those inside the tabs had theirs
    // hidden when they were made.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden())
        nav->setNavigationBarHidden(true);
}

void MainTabberViewController::viewDidAppear(bool animated) {
    BaseTabbarViewController::viewDidAppear(animated);
    StatisticsHelper::recordPageviewStartWithName(className() + " viewDidAppear");
    // Concerns the outer navigation controller: its back swipe is on from here until
    // viewWillDisappear switches it off.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(true);
}

void MainTabberViewController::viewWillDisappear(bool animated) {
    BaseTabbarViewController::viewWillDisappear(animated);
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void MainTabberViewController::viewDidDisappear(bool animated) {
    BaseTabbarViewController::viewDidDisappear(animated);
    StatisticsHelper::recordPageviewEndWithName(className() + " viewDidDisappear");
}
