/*
 * Makes a page screen from JSON options and passes the address found there to the web view when
 * the document is loaded.
 */
#include "Classes/ViewControllers/Account/WebViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

std::shared_ptr<WebViewController> WebViewController::fromOptions(const json& options) {
    auto screen = ViewController::create<WebViewController>();
    // A missing or non-string "urlStr" leaves the address empty, and the screen is still returned.
    // The checks must come first, because get would throw on another type.
    if (options.is_object() && options.contains("urlStr") && options["urlStr"].is_string())
        screen->urlStr = options["urlStr"].get<std::string>();
    return screen;
}

void WebViewController::loadDocument() {
    htmlWebView->loadRequest(urlStr);
}
