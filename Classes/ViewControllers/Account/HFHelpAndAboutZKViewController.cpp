/*
 * Shows one of two service pages in a web view, chosen by a number. Setting the type is what
 * drives the screen: it sets the title, then loads the page into a web view made on demand.
 * viewDidLoad only builds the bar, with whatever title is set by then.
 */
#include "Classes/ViewControllers/Account/HFHelpAndAboutZKViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

std::shared_ptr<HFHelpAndAboutZKViewController> HFHelpAndAboutZKViewController::fromOptions(
    const json& options) {
    auto screen = ViewController::create<HFHelpAndAboutZKViewController>();
    // A type of 0 given explicitly still loads a page, so the test is for the key and not for its
    // value.
    if (options.is_object() && options.contains("webType"))
        screen->setWebType(ScreenMakers::intOption(options, "webType", 0));
    return screen;
}

void HFHelpAndAboutZKViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    navBarView = createNavBarWith(
                     {.title = title(), .titlesScreen = true, .systemBackButton = true, .name = "navBarView"})
                     .view;
    // The bar returns only its view here, so button and label are picked out by their type.
    for (const auto& sub : navBarView->subviews()) {
        if (auto button = std::dynamic_pointer_cast<Button>(sub)) leftBarButton = button;
        if (auto label = std::dynamic_pointer_cast<Label>(sub)) titleLabel = label;
    }
}

void HFHelpAndAboutZKViewController::setWebType(std::int64_t type) {
    webType_ = type;
    if (type == 1) setTitle(kAboutTitle);
    if (type == 0) setTitle(kHelpTitle);
    // The type may be set before the bar is built, hence the two null checks; viewDidLoad then
    // takes the title from title().
    if (titleLabel) titleLabel->setText(title());
    if (navBarView) navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    addData();
}

const std::shared_ptr<WebView>& HFHelpAndAboutZKViewController::webView() {
    if (!htmlWebView) makeWebView(Screen::height() - kBarHeight);
    return htmlWebView;
}

void HFHelpAndAboutZKViewController::addData() {
    // Any type but 0 loads the about page: 2 would load it too, yet leave the title unchanged.
    webView()->loadRequest(serviceURL(webType_ != 0 ? help_pages::kAboutPath : help_pages::kLockHelpPath));
}
