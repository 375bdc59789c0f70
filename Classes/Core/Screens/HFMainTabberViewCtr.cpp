/*
 * Builds a screen of three tabs and keeps a thin red marker on the tab bar in step with the
 * selected one. The helper creates the screen, makes its view load, becomes its delegate and then
 * builds the tabs for the wanted view and lock type. Selections come back through the helper,
 * which lets the screen find the tab's position and move the marker. The helper's own reference is
 * weak, so the caller must hold the returned screen.
 */
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"

#include <algorithm>

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {
// These are type numbers for HFColorsHelper::colorForType(), not colour values.
constexpr std::int64_t kRed = 0, kTitleColour = 7, kTabSeparatorColour = 8;
constexpr double kItemFontSize = 15;
constexpr double kTitleLift = -10;
constexpr double kMarkerStart = 10, kMarkerInset = 20, kMarkerShorter = 40;

void hideHoldingNavigationBar(const ViewController& vc) {
    if (auto nav = vc.navigationController()) nav->setNavigationBarHidden(true);
}
}  // namespace

std::shared_ptr<HFMainTabberViewCtr> HFMainTabberViewCtr::fromOptions(const nlohmann::json& options) {
    auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
    const auto lockType = ScreenMakers::intOption(options, "lockType", 1);
    // Only 0 leads to the home-first tabs; any other number, such as 5, ends up as view type 1,
    // because the helper passes its own constant on.
    return ScreenMakers::intOption(options, "homeViewType", 1) == 0
               ? helper->loadHomeFirstMainViewWith(lockType)
               : helper->loadNormalMainViewWith(lockType);
}

std::array<std::string, 3> HFMainTabberViewCtr::tabClassNames(std::int64_t lockType) {
    if (lockType == 0)
        return {"HFHomeViewController", "HFBleMenebersViewController", "HFMorvaneSettingViewCtr"};
    return {"HFHomeViewController", "HFMenebersViewController", "HFLockerSettingViewController"};
}

void HFMainTabberViewCtr::viewDidLoad() {
    BaseTabbarViewController::viewDidLoad();
    // Default tabs for a screen whose view loads by itself. This also sets homeViewType_ to 0, so
    // a type set before the view loads is lost.
    initViewControllersWith(0, 1);
    tabBar()->selectedImageTintColor = HFColorsHelper::colorForType(kRed);
    tabBar()->setBackgroundColor(Color::white());
}

void HFMainTabberViewCtr::viewWillAppear(bool animated) {
    BaseTabbarViewController::viewWillAppear(animated);
    hideHoldingNavigationBar(*this);
}

void HFMainTabberViewCtr::viewDidAppear(bool animated) {
    BaseTabbarViewController::viewDidAppear(animated);
    hideHoldingNavigationBar(*this);
    // A tab screen opened as the first screen cannot be swiped away.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(homeViewType_ != 0);
}

void HFMainTabberViewCtr::viewWillDisappear(bool animated) {
    BaseTabbarViewController::viewWillDisappear(animated);
    // The gesture belongs to the navigation controller, not to this screen, so it is switched back
    // on; otherwise it would stay off after a screen of view type 0.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(true);
}

double HFMainTabberViewCtr::tabWidth() const {
    // Before the tabs are set the count is 0, and the lower bound of 1 avoids a division by zero.
    auto count = std::max<std::size_t>(viewControllers().size(), 1);
    return Screen::width() / static_cast<double>(count);
}

void HFMainTabberViewCtr::initViewControllersWith(std::int64_t viewType, std::int64_t lockType) {
    homeViewType_ = viewType;
    setViewControllers({});
    // The lines of an earlier build are taken off first, since each build adds three new ones to
    // the same tab bar. On the first build the pointers are null and are skipped.
    for (auto* line : {&selectImgView_, &cutOffLineOne_, &cutOffLineTwo_}) {
        if (*line) (*line)->removeFromSuperview();
        line->reset();
    }

    const auto names = tabClassNames(lockType);
    const char* titles[] = {kHomeTitle, kManageTitle, kSettingTitle};
    // Every tab's selected title is red; the normal one is set per item.
    TabBarController::itemTitleAppearance().set(
        TextAttributes{HFColorsHelper::colorForType(kRed), std::nullopt}, StateSelected);
    std::vector<ViewControllerPtr> tabs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto screen = ScreenMakers::make(names[i], {{"homeViewType", viewType}, {"lockerType", lockType}});
        // A name that gives no screen gets a plain controller, so titles, indices and tab widths
        // still match three tabs.
        if (!screen) screen = ViewController::create();
        auto nav = HFBaseNavigationController::create(screen);
        nav->tabBarItem.title = titles[i];
        nav->tabBarItem.titlePositionAdjustment = {0, kTitleLift};
        nav->tabBarItem.titleStyle.set(TextAttributes{HFColorsHelper::colorForType(kTitleColour),
                                                      FontHelper::fontWithName(kAppFontName, kItemFontSize)},
                                       StateNormal);
        tabs.push_back(nav);
    }
    setViewControllers(tabs);
    setSelectedIndex(0);

    // Measured only after the tabs are set, because tabWidth() divides by their number. On a
    // screen 375 wide w is 125.
    const double w = tabWidth();
    selectImgView_ = tabBar()->add<ImageView>({kMarkerStart, 0, w - kMarkerShorter, 1});
    selectImgView_->setBackgroundColor(HFColorsHelper::colorForType(kRed));
    // Each separator is 1 wide and centred on the border between two tabs: with w = 125 they start
    // at 124.5 and 249.5.
    cutOffLineOne_ = tabBar()->add<ImageView>({w - 0.5, 15, 1, 20});
    cutOffLineTwo_ = tabBar()->add<ImageView>({2 * w - 0.5, 15, 1, 20});
    for (auto& line : {cutOffLineOne_, cutOffLineTwo_})
        line->setBackgroundColor(HFColorsHelper::colorForType(kTabSeparatorColour));
}

void HFMainTabberViewCtr::moveMarkerToIndex(int index) {
    if (!selectImgView_ || index < 0) return;
    auto frame = selectImgView_->frame();
    // The marker is 40 narrower than a tab, so an inset of 20 centres it: with tabs 125 wide,
    // index 1 gives x = 145 and the marker ends at 230, 20 before the next tab.
    frame.origin.x = index * tabWidth() + kMarkerInset;
    selectImgView_->setFrame(frame);
}

bool HFMainTabberViewCtr::shouldSelectViewController(const ViewControllerPtr& viewController) {
    const auto& tabs = viewControllers();
    auto it = std::find(tabs.begin(), tabs.end(), viewController);
    // A controller that is not among the tabs leaves the marker where it is, and the selection is
    // still allowed.
    if (it != tabs.end()) moveMarkerToIndex(static_cast<int>(it - tabs.begin()));
    return true;
}

void HFMainTabberViewCtr::tabBarDidSelectItem(int index) {
    if (index < static_cast<int>(viewControllers().size())) moveMarkerToIndex(index);
}

// --- The helper

std::shared_ptr<HFMainTabbarViewCtrHelper> HFMainTabbarViewCtrHelper::sharedInstance() {
    return platform::Registry::shared<HFMainTabbarViewCtrHelper>();
}

std::shared_ptr<HFMainTabberViewCtr> HFMainTabbarViewCtrHelper::loadHomeFirstMainViewWith(
    std::int64_t lockType) {
    return loadMainView(0, lockType);
}

std::shared_ptr<HFMainTabberViewCtr> HFMainTabbarViewCtrHelper::loadNormalMainViewWith(
    std::int64_t lockType) {
    return loadMainView(1, lockType);
}

std::shared_ptr<HFMainTabberViewCtr> HFMainTabbarViewCtrHelper::loadMainView(std::int64_t viewType,
                                                                             std::int64_t lockType) {
    if (auto previous = currentTabbarVC_.lock()) previous->delegate.reset();
    auto tabs = ViewController::create<HFMainTabberViewCtr>();
    // The view loads at creation, so its default tabs come first and this build is the one shown.
    tabs->view();
    // The delegate needs a shared pointer, so the helper takes itself from sharedInstance()
    // instead of using this.
    tabs->delegate = std::static_pointer_cast<TabBarControllerDelegate>(sharedInstance());
    tabs->initViewControllersWith(viewType, lockType);
    currentTabbarVC_ = tabs;
    return tabs;
}

bool HFMainTabbarViewCtrHelper::shouldSelect(TabBarController& tabs, const ViewControllerPtr& vc) {
    // The delegate interface hands over the base type; tab controllers of another class are let
    // through without a marker.
    if (auto main = dynamic_cast<HFMainTabberViewCtr*>(&tabs)) return main->shouldSelectViewController(vc);
    return true;
}

void HFMainTabbarViewCtrHelper::didSelect(TabBarController& tabs, const ViewControllerPtr& vc) {
    auto main = dynamic_cast<HFMainTabberViewCtr*>(&tabs);
    if (!main) return;
    const auto& list = main->viewControllers();
    auto it = std::find(list.begin(), list.end(), vc);
    if (it != list.end()) main->tabBarDidSelectItem(static_cast<int>(it - list.begin()));
}
