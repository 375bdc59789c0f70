#pragma once
// The older tab screen of one lock ("概述", "管理", "设置"), built from its own item controls over the
// tab bar; the "管理" tab only when the current lock's "allow_auth" is "Y".

#include <string>
#include <vector>

#include "Classes/Core/Screens/BaseTabbarViewController.h"
#include "Platform/UIKit/UIKit.h"

// One item of the older tab bar: an image over a title.
class TabBarItemControl : public platform::ui::Control {
  public:
    // Adds an item on top of the parent's subviews.
    static std::shared_ptr<TabBarItemControl> addTo(const platform::ui::ViewPtr& parent,
                                                    const platform::ui::Rect& frame,
                                                    const std::string& imageName, const std::string& title,
                                                    const std::string& highlightImageName);
    // Black background, the image, a white title.
    void becomeSelectImg(const std::string& imageName);
    // White background, the image, a black title.
    void becomeDetailImg(const std::string& imageName);

    platform::ui::ImageViewPtr headerImgView;
    platform::ui::LabelPtr heaerLable;
};
using TabBarItemControlPtr = std::shared_ptr<TabBarItemControl>;

class MainTabberViewController : public BaseTabbarViewController {
  public:
    LOCKAPP_SCREEN(MainTabberViewController);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void _initViewControllers();
    void _initTabBar();
    void itemAction(platform::ui::Control& sender);
    void becomeAllTabberImg();

  private:
    static bool allowsAuth();
    void removeSystemTabButtons();
};
