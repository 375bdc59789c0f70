// Shared lock code that reaches into a feature, and what it may include.
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/Views/ViewCategories.h"
#include "Classes/ViewControllers/Home/MainViewController.h"
