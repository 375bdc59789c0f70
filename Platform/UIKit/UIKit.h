#pragma once
// The headless screen layer: include this to write a screen.

#include "Platform/UIKit/Alerts.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/DrawerController.h"
#include "Platform/UIKit/Driver.h"
#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/Graphics.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Pickers.h"
#include "Platform/UIKit/ScreenDump.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/VisualEffectView.h"
#include "Platform/UIKit/WebView.h"
