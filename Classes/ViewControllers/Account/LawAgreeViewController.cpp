/*
 * Points the inherited web view at an HTML page in the application's bundle.
 */
#include "Classes/ViewControllers/Account/LawAgreeViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"

using namespace platform::ui;
using nlohmann::json;

void LawAgreeViewController::loadDocument() {
    const auto file = platform::Bundle::pathForResource("loginLaw", "html");
    htmlWebView->loadRequest("file://" + (file ? file->string() : std::string()));
}
