#pragma once
// A lock link file that reaches the screens four ways, and one way that is allowed.
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/DrawerController.h"
#include "Classes/ViewControllers/Home/MainViewController.h"
#  include <Classes/Views/ViewCategories.h>
