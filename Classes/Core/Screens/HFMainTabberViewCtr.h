#pragma once
// A lock's tab screen ("主页", "管理", "设置") and the one helper that builds a new one for every lock
// that is opened. The tab screens are made by name (ScreenMakers) with the options
// {"homeViewType", "lockerType"}, since they live in the feature libraries above the core:
//
//   auto tabs = HFMainTabbarViewCtrHelper::sharedInstance()->loadNormalMainViewWith(lockType);
//   navigationController()->push(tabs, true);
//
// Lock type 0 is a lock of kind "1" (Bluetooth only), 1 every other kind.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/BaseTabbarViewController.h"

class HFMainTabberViewCtr : public BaseTabbarViewController {
  public:
    LOCKAPP_SCREEN(HFMainTabberViewCtr);
    // Made by name through the helper: "homeViewType" 0 the first-use tabs, else the usual ones (1 when
    // absent), for the lock type "lockType" (1 when absent).
    static std::shared_ptr<HFMainTabberViewCtr> fromOptions(const nlohmann::json& options);
    static constexpr const char* kHomeTitle = "主页";
    static constexpr const char* kManageTitle = "管理";
    static constexpr const char* kSettingTitle = "设置";

    // The class names of the three tabs for a lock type.
    static std::array<std::string, 3> tabClassNames(std::int64_t lockType);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Builds the three tabs, each the root of its own HFBaseNavigationController.
    void initViewControllersWith(std::int64_t viewType, std::int64_t lockType);
    void initViewControllersWith(std::int64_t viewType) { initViewControllersWith(viewType, 1); }
    void initViewControllers() { initViewControllersWith(0, 1); }

    // Moves the selection marker to the tab of that navigation controller; always true.
    bool shouldSelectViewController(const platform::ui::ViewControllerPtr& viewController);
    // Moves the selection marker to the tab of that item index.
    void tabBarDidSelectItem(int index);

    // 0: opened as the first screen (home first); 1: opened from a list.
    std::int64_t homeViewType() const { return homeViewType_; }
    void setHomeViewType(std::int64_t type) { homeViewType_ = type; }

    const platform::ui::ImageViewPtr& selectImgView() const { return selectImgView_; }
    const platform::ui::ImageViewPtr& cutOffLineOne() const { return cutOffLineOne_; }
    const platform::ui::ImageViewPtr& cutOffLineTwo() const { return cutOffLineTwo_; }

  private:
    double tabWidth() const;
    void moveMarkerToIndex(int index);

    std::int64_t homeViewType_ = 0;
    platform::ui::ImageViewPtr selectImgView_, cutOffLineOne_, cutOffLineTwo_;
};

class HFMainTabbarViewCtrHelper : public platform::ui::TabBarControllerDelegate {
  public:
    static std::shared_ptr<HFMainTabbarViewCtrHelper> sharedInstance();

    // A new tab screen with view type 0 (home first) or 1 (normal), not yet shown; the one made
    // before loses this helper as its delegate.
    std::shared_ptr<HFMainTabberViewCtr> loadHomeFirstMainViewWith(std::int64_t lockType);
    std::shared_ptr<HFMainTabberViewCtr> loadNormalMainViewWith(std::int64_t lockType);

    // The newest tab screen while its stack holds it: the helper never keeps one alive, so a tab screen
    // left (at the session's end too) goes with its requests and waiting alerts at once.
    std::shared_ptr<HFMainTabberViewCtr> currentTabbarVC() const { return currentTabbarVC_.lock(); }

    bool shouldSelect(platform::ui::TabBarController& tabs,
                      const platform::ui::ViewControllerPtr& vc) override;
    void didSelect(platform::ui::TabBarController& tabs, const platform::ui::ViewControllerPtr& vc) override;

  private:
    std::shared_ptr<HFMainTabberViewCtr> loadMainView(std::int64_t viewType, std::int64_t lockType);
    std::weak_ptr<HFMainTabberViewCtr> currentTabbarVC_;
};
