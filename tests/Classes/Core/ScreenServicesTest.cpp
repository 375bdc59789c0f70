// Palette, font, HUD overlay messages, the progress HUD, the navigation controllers and the
// screen seam on the real screens.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/GGViewHUD.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Classes/Core/ScreenTestSupport.h"

using namespace screen_test;

// Drives the shared screen helpers against real views and a real window, then checks what they
// leave on the views, the window and the process-wide objects. The fixture adds nothing to its
// base, which owns the window and the driver. Tests that need a navigation stack build it with
// showInNavigation, act through the helper or the seam, let the driver settle, and then assert.
// Tests that expect a screen to be built by name must register a maker for it first. Navigation
// bar appearance, the application object, settings and the maker registry are reached through
// shared access, so the order of steps within a test matters.
class ScreenServicesTest : public ScreenTest {};

TEST_F(ScreenServicesTest, PaletteTable) {
    const std::vector<std::pair<std::int64_t, std::uint32_t>> table{
        {0, 0xC81626}, {1, 0x323C46}, {2, 0x323C46}, {3, 0x797979}, {4, 0xE2E1E6},
        {5, 0xF5F4F9}, {6, 0xF5F4F9}, {7, 0x272C2E}, {8, 0xC1C1C1}};
    for (auto [type, rgb] : table) {
        SCOPED_TRACE(type);
        auto c = HFColorsHelper::colorForType(type);
        EXPECT_EQ(c.hexString(), Color::hex(rgb).hexString());
        EXPECT_EQ(c.alpha, 1);
    }
    // Types on either side of the table's 0 to 8 give the clear colour instead of failing.
    EXPECT_EQ(HFColorsHelper::colorForType(9), Color::clear());
    EXPECT_EQ(HFColorsHelper::colorForType(-1), Color::clear());
    // The top byte is ignored, so a value that carries alpha in front gives the same colour as the
    // bare RGB.
    EXPECT_EQ(HFColorsHelper::colorForRGBHex(0xFF123456), HFColorsHelper::colorForRGBHex(0x123456));
    // Alpha is read from the lowest byte: 80 FF 00 00 gives red 128/255, about 0.502, and alpha 0.
    // Reading the value as ARGB would give an alpha near 0.5 and fail the second check.
    auto rgba = HFColorsHelper::colorForRGBAHex(0x80FF0000);
    EXPECT_GT(rgba.red, 0.5);
    EXPECT_EQ(rgba.alpha, 0);
}

TEST_F(ScreenServicesTest, FontFallbackAndRefont) {
    // An unknown family falls back to the system font but keeps the requested size.
    EXPECT_EQ(FontHelper::fontWithName("No Such Font", 15), Font::system(15));
    EXPECT_EQ(FontHelper::fontWithName("Roboto Condensed", 15), (Font{"Roboto Condensed", 15}));

    // The label sits two levels down, so the refont has to walk the whole tree and not just the
    // root's children.
    auto root = View::create({0, 0, 320, 100});
    auto content = View::create({0, 0, 320, 44});
    auto label = Label::create({0, 0, 100, 20}, "门锁");
    label->font = Font::system(13);
    content->addSubview(label);
    root->addSubview(content);
    auto button = Button::create(Button::Type::Custom, {0, 50, 100, 30});
    button->titleLabel()->font = Font::system(15);
    root->addSubview(button);
    // No font is set on the field, so the size 17 expected below is the field's own default
    // carried over.
    auto field = TextField::create({0, 80, 100, 20});
    root->addSubview(field);

    // An unknown name must leave the existing fonts alone; the known name then changes the family
    // and keeps each size.
    FontHelper::resetSubViewsNewFontName("No Such Font", root);
    EXPECT_EQ(label->font, Font::system(13));
    FontHelper::resetSubViewsNewFontName("Roboto Condensed", root);
    EXPECT_EQ(label->font, (Font{"Roboto Condensed", 13}));
    EXPECT_EQ(button->titleLabel()->font, (Font{"Roboto Condensed", 15}));
    EXPECT_EQ(field->font, (Font{"Roboto Condensed", 17}));
    // A null root must be accepted; returning without a crash is the whole check.
    FontHelper::resetSubViewsNewFontName("Roboto Condensed", nullptr);

    // The white colour is a marker: it survives the call with an unknown font, which shows that
    // nothing was written.
    NavigationBar::appearance().titleTextAttributes.color = Color::white();
    FontHelper::resetNavigationBarFontForFontName("No Such Font");
    EXPECT_EQ(NavigationBar::appearance().titleTextAttributes.color, Color::white());
    FontHelper::resetNavigationBarFontForFontName("Roboto Condensed");
    // A known font replaces the whole attribute set, so the marker colour is gone, not merged with
    // the new font.
    EXPECT_EQ(NavigationBar::appearance().titleTextAttributes,
              (TextAttributes{std::nullopt, Font{"Roboto Condensed", 17}}));
}

TEST_F(ScreenServicesTest, GGViewHUDGuard) {
    auto view = View::create({0, 0, 320, 480});
    EXPECT_TRUE(GGViewHUD::showTitle("第一", view, 3));
    runFor(1.0);
    // The refused message does not restart the interval. The next one comes 1.6 s after the first
    // but 0.6 s after this one, and it is shown.
    EXPECT_FALSE(GGViewHUD::showTitle("第二", view, 3)) << "within 1.5 s of the first";
    runFor(0.6);
    auto third = GGViewHUD::showTitle("第三", view, 3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->color, Color::white());
    EXPECT_TRUE(third->dimBackground);
    EXPECT_EQ(third->detailsLabelFont, Font::system(16));
    EXPECT_EQ(third->margin, 10);

    runFor(2);
    // An empty message is refused even though 2 s have passed, yet it still counts as the latest
    // one. The next call comes 3 s after the last visible message but 1 s after this one, so it is
    // refused too.
    EXPECT_FALSE(GGViewHUD::showTitle("", view, 3));
    runFor(1);
    EXPECT_FALSE(GGViewHUD::showTitle("真的", view, 3)) << "the empty message moved the time";

    // An image message needs both an image name and a text; either one empty gives no overlay.
    EXPECT_FALSE(GGViewHUD::showImage("", "文字", view));
    EXPECT_FALSE(GGViewHUD::showImage("icon", "", view));
    // Shown 1 s after the empty title message, so the interval that holds back titles does not
    // hold back images.
    auto image = GGViewHUD::showImage("icon", "文字", view, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mode, HUDOverlay::Mode::CustomView);
    EXPECT_FALSE(image->dimBackground);
    // Five seconds cover the 2 s delay and the removal that follows it. They also outlast the
    // title overlays, which the count of 2 below depends on.
    runFor(5);
    EXPECT_EQ(image->superview(), nullptr) << "hidden after its delay and removed";

    EXPECT_TRUE(GGViewHUD::showHUDAddedTo(view, false));
    // A second call stacks another overlay instead of reusing the first, hence the count of 2.
    // With both gone, hiding one more reports false.
    EXPECT_TRUE(GGViewHUD::showHUDAddedTo(view, false));
    EXPECT_EQ(GGViewHUD::hideAllHUDsForView(view, false), 2u);
    EXPECT_FALSE(GGViewHUD::hideHUDForView(view, false));
}

TEST_F(ScreenServicesTest, ProgressHUDGeometry) {
    auto view = View::create({0, 0, 320, 480});
    XTProgressHUD hud;
    hud.showHUDOnView(view);
    EXPECT_EQ(hud.backgroundView()->frame(), (Rect{0, 0, 320, 480}));
    // The 50 point square is centred: (320 - 50) / 2 = 135 and (480 - 50) / 2 = 215.
    EXPECT_EQ(hud.indicatorView()->frame(), (Rect{135, 215, 50, 50}));
    auto ring = hud.indicatorView()->circleShapeLayer();
    EXPECT_EQ(ring->lineWidth, 4);
    // Half the square less half the line, 25 - 2 = 23, keeps the stroke inside the indicator's
    // edge.
    EXPECT_EQ(ring->path.elements().front().radius, 23);
    EXPECT_EQ(hud.indicatorView()->layer()->cornerRadius, 5);
    EXPECT_TRUE(ring->animationForKey(XTProgressHUDIndicatorView::kRingStrokeKey));
    // Resizing the host while the HUD is up must stretch the background and centre the indicator
    // again, at 480 / 2 and 320 / 2.
    view->setBounds({0, 0, 480, 320});
    EXPECT_EQ(hud.backgroundView()->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(hud.indicatorView()->center(), (Point{240, 160}));
    hud.hideHUD();
    EXPECT_FALSE(hud.backgroundView()->superview());
    // Hiding has to remove the ring's animations as well as the views.
    EXPECT_TRUE(ring->animationKeys().empty());

    auto other = View::create({0, 0, 200, 200});
    hud.showHUDOnView(other, Rect{10, 10, 50, 50});
    EXPECT_EQ(hud.indicatorView()->frame(), (Rect{10, 10, 50, 50}));
    // An explicit frame holds until the host changes size. After that the indicator is centred
    // like the default one, so its centre moves from (35, 35) to (150, 150).
    other->setBounds({0, 0, 300, 300});
    EXPECT_EQ(hud.indicatorView()->center(), (Point{150, 150}));
    hud.hideHUD();

    XTProgressHUD images;
    // A single image is rotated by a layer animation and the ring stays still; several images are
    // played as frames instead, three of them in one second here.
    images.showHUDOnView(view, {Image::named("a")});
    EXPECT_TRUE(images.indicatorView()->customAnimationImageView()->layer()->animationForKey("rotation"));
    EXPECT_TRUE(images.indicatorView()->circleShapeLayer()->animationKeys().empty());
    images.hideHUD();
    images.showHUDOnView(view, {Image::named("a"), Image::named("b"), Image::named("c")});
    auto frames = images.indicatorView()->customAnimationImageView();
    EXPECT_TRUE(frames->isAnimating());
    EXPECT_EQ(frames->animationDuration, 1.0);
    images.hideHUD();

    auto busy = XTDialogHelper::showCustomHUDBaseView(view);
    EXPECT_EQ(busy->indicatorView()->customAnimationImageView()->image->name(), "tavelaRefresh1");
    busy->hideHUD();
}

TEST_F(ScreenServicesTest, PanBackGestureSwitching) {
    auto root = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(root);
    auto system = nav->interactivePopGestureRecognizer();
    nav->setEnablePanBackPopGesture(false);  // the screen's appearance switched it on
    // Read while the custom pan is off, so this is the delegate the system recognizer must get
    // back later.
    auto original = system->delegate.lock();
    ASSERT_TRUE(original);
    EXPECT_NE(original.get(), static_cast<GestureRecognizerDelegate*>(nav.get()));
    nav->setEnablePanBackPopGesture(true);
    EXPECT_FALSE(system->enabled);
    // Switching on twice must not add a second recognizer, which the count below checks.
    nav->setEnablePanBackPopGesture(true);
    int pans = 0;
    for (auto& g : nav->view()->gestureRecognizers()) pans += g == nav->panBackPopGestureRecognizer();
    EXPECT_EQ(pans, 1);
    // With one screen there is nothing to go back to, so both recognizers are refused.
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(*nav->panBackPopGestureRecognizer())) << "one screen";
    EXPECT_FALSE(nav->gestureRecognizerShouldBegin(*system));

    nav->setEnablePanBackPopGesture(false);
    EXPECT_FALSE(nav->panBackPopGestureRecognizer());
    EXPECT_TRUE(system->enabled);
    // Switching off undoes everything: the pan is dropped, the system gesture is enabled and its
    // first delegate is back.
    EXPECT_EQ(system->delegate.lock(), original);
    nav->setEnablePanBackPopGesture(true);
    // The system recognizer stays attached while disabled, so it and the custom pan make two.
    EXPECT_EQ(nav->view()->gestureRecognizers().size(), 2u);
    nav->push(ViewController::create<SampleScreen>(), false);
    ui.settle();
    EXPECT_TRUE(nav->gestureRecognizerShouldBegin(*nav->panBackPopGestureRecognizer()));
    // The drag starts at x = 100, well away from the left edge, so an edge swipe would not explain
    // the pop.
    ASSERT_TRUE(ui.drag({100, 300}, {300, 300}));
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "a pan anywhere goes back";
}

TEST_F(ScreenServicesTest, SlateNavigationBar) {
    auto nav = showInNavigation(ViewController::create<SampleScreen>());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(nav->navigationBar()->style.barTintColor, Color::hex(0x323C46));
    EXPECT_EQ(NavigationBar::appearance().titleTextAttributes.color, Color::lightGray());
    EXPECT_EQ(Application::shared().statusBarStyle, 1);
    auto image = HFBaseNavigationController::navigationImageForColor(Color::hex(0x323C46));
    // The image is measured in pixels, not points: a 320 point wide screen at scale 2 would give
    // 640 by 128.
    EXPECT_EQ(image->size(), (Size{Screen::width() * Screen::scale(), 64 * Screen::scale()}));
}

TEST_F(ScreenServicesTest, SeamOnTheRealScreens) {
    auto services = AppScreenServices::install();
    // The last part of this test needs this maker, because there the login screen is built anew by
    // its class name.
    ScreenMakers::registerMaker("LogInViewController",
                                [](const nlohmann::json&) { return ViewController::create<LoginScreen>(); });
    auto login = ViewController::create<LoginScreen>();
    auto nav = showInNavigation(login);
    auto list = ViewController::create<LockListScreen>();
    nav->push(list, false);
    ui.settle();

    int done = 0;
    // No presenting screen is passed, and the alert still appears, with the default title and one
    // button.
    ScreenServices::shared().showStandardAlert("网络异常", nullptr, [&] { ++done; });
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"网络异常\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(done, 1);

    int pressed = -1;
    // The callback gets the button's index, 0 for the first, and may call the services again from
    // inside.
    ScreenServices::shared().showTitledAlert("提示", "请打开蓝牙", {"确定"}, nullptr, [&](int i) {
        pressed = i;
        ScreenServices::shared().openURL("prefs:root=Bluetooth");
    });
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(Application::shared().openedURLs().back(), "prefs:root=Bluetooth");

    ScreenServices::shared().showBusy();
    // The busy HUD lands on the screen at the top of the stack, although the caller names no
    // screen.
    EXPECT_TRUE(list->xtHud());
    ScreenServices::shared().hideBusy();
    EXPECT_FALSE(list->xtHud());

    // A model's pop takes its own screen off the top, and never one the user has moved on from.
    auto covered = ViewController::create<SampleScreen>();
    nav->push(covered, false);
    nav->push(ViewController::create<SampleScreen>(), false);
    ui.settle();
    // The stack is login, list, covered and one more. The covered screen is not on top, so the
    // request is ignored and all four stay.
    ScreenServices::shared().popScreen(covered);
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 4u);
    ScreenServices::shared().popScreen(nav->topViewController());
    ui.settle();
    EXPECT_EQ(nav->topViewController(), covered);
    // The same call that was ignored before works now that this screen is on top.
    ScreenServices::shared().popScreen(covered);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);

    auto top = ViewController::create<SampleScreen>();
    nav->push(top, false);
    ui.settle();
    top->backToRootView();  // the session drop, through the seam
    ui.settle();
    // The login screen already in the stack is returned to, the same object and not a new one.
    EXPECT_EQ(nav->topViewController(), login);

    // No login screen in the stack: a new navigation controller with a new login screen.
    window->setRootViewController(BaseNavigationController::create(ViewController::create<SampleScreen>()));
    ui.settle();
    ScreenServices::shared().backToLoginScreen();
    ui.settle();
    // The window's root is read again because the old controller has been replaced; the new one
    // holds a single screen.
    auto root = std::dynamic_pointer_cast<BaseNavigationController>(window->rootViewController());
    ASSERT_TRUE(root);
    ASSERT_EQ(root->viewControllers().size(), 1u);
    EXPECT_EQ(root->viewControllers().front()->className(), "LogInViewController");
}

// A session's end closes the text composer its screens had open (a password sent as the session
// ended): the sign-in screen shows, whether it was in the stack or comes new. An alert stays.
TEST_F(ScreenServicesTest, ASessionsEndClosesTheComposerOverItsScreens) {
    auto services = AppScreenServices::install();
    ScreenMakers::registerMaker("LogInViewController",
                                [](const nlohmann::json&) { return ViewController::create<LoginScreen>(); });
    // The first pass returns to a login screen in the stack, the second has none and gets a new
    // one from the maker.
    for (const bool loginInStack : {true, false}) {
        SCOPED_TRACE(loginInStack);
        auto nav = showInNavigation(loginInStack ? ViewControllerPtr(ViewController::create<LoginScreen>())
                                                 : ViewControllerPtr(ViewController::create<SampleScreen>()));
        auto sender = ViewController::create<SampleScreen>();
        nav->push(sender, false);
        ui.settle();
        sender->showMessageView({"13900001111"}, "岚启智能", "您的开锁密码是：1234");
        ui.settle();
        // Without this check the later ones would pass even if the composer had never opened.
        ASSERT_TRUE(nav->presentedViewController());
        ScreenServices::shared().backToLoginScreen();
        ui.settle();
        // In the second pass the root is a new controller, so both it and the old one, still held
        // here, are checked for a leftover composer.
        auto root = window->rootViewController();
        EXPECT_FALSE(root->presentedViewController()) << ui.dump();
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_EQ(root->visibleViewController()->className(), "LogInViewController") << ui.dump();
    }
    // An alert stays to be read: a success told as the session ended.
    ScreenServices::shared().showStandardAlert("安装门锁成功！", window->rootViewController(), nullptr);
    ui.settle();
    ScreenServices::shared().backToLoginScreen();
    ui.settle();
    EXPECT_NE(ui.alertText().find("安装门锁成功！"), std::string::npos) << ui.dump();
}

namespace {
// A screen that finds at load that it cannot work (Bluetooth off): it tells why and goes at once.
class LeavesAtLoad : public BaseViewController {
  public:
    // Runs while the push is still under way. The alert is requested before the pop, so it has to
    // outlive the screen that asked for it.
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        ScreenServices::shared().showTitledAlert("提示", "请打开蓝牙", {"确定"}, nullptr, nullptr);
        ScreenServices::shared().popScreen(shared_from_this());
    }
};
}  // namespace

// The alert of a screen popped while it was still coming in shows on the screen it uncovers.
TEST_F(ScreenServicesTest, AnAlertOfAScreenPoppedAtLoadShowsOnTheScreenBeneath) {
    auto services = AppScreenServices::install();
    auto list = ViewController::create<LockListScreen>();
    auto nav = showInNavigation(list);
    // Both kinds of push are tried, since an animated one is still in transition when the screen
    // asks to leave.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        nav->push(ViewController::create<LeavesAtLoad>(), animated);
        ui.settle();
        ui.wait(1);
        EXPECT_EQ(nav->topViewController(), list);
        EXPECT_EQ(ui.alertText(), "<alert>\n  \"提示\"\n  \"请打开蓝牙\"\n  [确定]\n");
        // Pressing the button also clears the alert, so the next pass starts with none showing.
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.dump();
    }
}

TEST_F(ScreenServicesTest, CurrentLockerIdFallsBackToTheFirstUsedLock) {
    auto screen = ViewController::create<SampleScreen>();
    // With no lock saved the id is an empty string, not an error.
    EXPECT_EQ(screen->getCurrentLockerId(), "");
    auto lock = std::make_shared<MainDataModel>();
    lock->Id = "42";
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lock);
    EXPECT_EQ(screen->getCurrentLockerId(), "42");
}

TEST_F(ScreenServicesTest, EnterHomeFirstMainViewPushesTheLockList) {
    ScreenMakers::registerMaker("HFLockerListViewCtr", [](const nlohmann::json& options) {
        // The default is false, so the check fails when the option is missing as well as when it
        // is false.
        EXPECT_EQ(options.value("hideBackButton", false), true);
        return ViewController::create<LockListScreen>();
    });
    auto login = ViewController::create<LoginScreen>();
    auto nav = showInNavigation(login);
    login->enterHomeFirstMainView();
    ui.settle();
    // The login screen stays beneath the list instead of being replaced.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->className(), "HFLockerListViewCtr");
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(ScreenServicesTest, StandardAlertHelper) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    AlertViewHelp().showAletrViews("手机号不能为空", screen);
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"手机号不能为空\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    // With a null screen this form shows nothing, whereas the form with a callback below shows its
    // alert without one.
    AlertViewHelp().showAletrViews("无", nullptr);
    EXPECT_EQ(ui.alertText(), "");

    // Set before the call so that the alert is raised under the older system version; its button
    // must still run the callback.
    platform::Settings::shared().set("systemVersion", "7.1");
    bool finished = false;
    AlertViewHelp::showAletrViews("旧系统", nullptr, [&] { finished = true; });
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(finished);
}
