#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/RefreshHeader.h"
#include "tests/Platform/UIKit/SampleScreen.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class DriverTest : public UIKitTest {
  protected:
    std::shared_ptr<SampleLoginScreen> showLogin() {
        auto screen = ViewController::create<SampleLoginScreen>();
        show(NavigationController::create(screen));
        return screen;
    }
};

TEST_F(DriverTest, TheDelegateRefusesATwelfthDigit) {
    auto screen = showLogin();
    ASSERT_TRUE(ui.type("iphoneField", "138000000001")) << ui.error();
    EXPECT_EQ(screen->iphoneField->text(), "13800000000");
    ASSERT_TRUE(ui.type("iphoneField", "x")) << ui.error();
    EXPECT_EQ(screen->iphoneField->text(), "13800000000");
    ASSERT_TRUE(ui.clear("iphoneField")) << ui.error();
    EXPECT_EQ(screen->iphoneField->text(), "");
}

TEST_F(DriverTest, TypingFocusesTheFieldAndRaisesTheKeyboard) {
    auto screen = showLogin();
    int shown = 0;
    auto owner = std::make_shared<int>();
    platform::NotificationCenter::defaultCenter().addObserver(
        owner, Keyboard::kWillShowNotification, [&](const platform::Notification&) { ++shown; });
    ASSERT_TRUE(ui.type("passwordField", "secret")) << ui.error();
    EXPECT_TRUE(screen->passwordField->isFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
    EXPECT_EQ(shown, 1);
    screen->view()->endEditing(true);
    EXPECT_FALSE(Keyboard::isVisible());
}

TEST_F(DriverTest, AnAlertIsPresentedAndItsButtonPressed) {
    auto screen = showLogin();
    ASSERT_TRUE(ui.tap("登录")) << ui.error();
    EXPECT_EQ(screen->logins, 1);
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"手机号不能为空\"\n  [确定]\n");
    // The alert covers the screen: its button cannot be tapped now.
    EXPECT_FALSE(ui.tap("loginButton"));
    EXPECT_NE(ui.error().find("covered"), std::string::npos) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(ui.pressAlert("确定"));
}

// The second touch of a quick double tap comes while the question the first one asked is still moving
// in: wherever its buttons lie, it answers nothing.
TEST_F(DriverTest, TheSecondTouchOfADoubleTapCannotAnswerTheQuestionTheFirstAsked) {
    auto screen = showLogin();
    int answered = 0;
    const auto question = [&] {
        auto alert = AlertController::create("删除？", "");
        for (const char* title : {"删除", "取消"})
            alert->addAction(AlertAction::make(title, AlertAction::Style::Default, [&](AlertAction&) { ++answered; }));
        screen->present(alert, true);
    };
    // The button lies where the question's "删除" will.
    question();
    ui.settle();
    const auto answer = ui.find("删除");
    ASSERT_TRUE(answer);
    const auto where = answer->frameInWindow();
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    answered = 0;
    auto ask = screen->view()->add<Button>(screen->view()->convertRectFrom(where, nullptr), "ask", Button::Type::Custom);
    ask->addTarget([&](Control&) { question(); }, TouchUpInside);
    ui.settle();
    ASSERT_TRUE(ui.tap("ask", 2)) << ui.error();
    EXPECT_NE(ui.alertText().find("删除？"), std::string::npos) << ui.alertText();
    EXPECT_EQ(answered, 0);
}

// An alert presented from a screen that a pop-up covers lies above every window, the pop-ups shown
// before or after it included, and is answered there; its window goes with it. Without a window
// above, it lies over the screen in the screen's window.
// Held still, the screen is read once for every question; an action's settling reads it afresh, and
// so does a question once the hold ends.
TEST_F(DriverTest, AStillScreenIsReadOnceAndAfreshAfterAnAction) {
    auto screen = showLogin();
    {
        const Driver::Still still;
        EXPECT_EQ(ui.alertText(), "");
        screen->iphoneField->setHidden(true);
        EXPECT_TRUE(ui.exists("iphoneField"));  // the reading the hold began with
        ASSERT_TRUE(ui.tap("登录")) << ui.error();
        EXPECT_NE(ui.alertText().find("手机号不能为空"), std::string::npos);
        EXPECT_FALSE(ui.exists("iphoneField"));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        EXPECT_EQ(ui.alertText(), "");
    }
    screen->iphoneField->setHidden(false);
    EXPECT_TRUE(ui.exists("iphoneField"));
}

TEST_F(DriverTest, AnAlertShowsAboveEveryWindowAndIsAnsweredThere) {
    auto screen = showLogin();
    ASSERT_TRUE(ui.tap("登录")) << ui.error();
    ASSERT_NE(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->presentedViewController()->view()->window(), window);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(Application::shared().windows(), std::vector<WindowPtr>{window});

    auto popUpWindow = [] {
        auto w = Window::create();
        w->setWindowLevel(kWindowLevelAlert);
        w->setBackgroundColor(Color::clear());
        auto panel = View::create({20, 150, 280, 200});
        panel->role = "pop-up";
        panel->addSubview(Button::create(Button::Type::System, {0, 150, 280, 44}));
        w->addSubview(panel);
        w->makeKeyAndVisible();
        return w;
    };
    auto popUp = popUpWindow();
    int answered = 0;
    auto alert = AlertController::create("温馨提示", "备注名或地址不能为空");
    alert->addAction(AlertAction::make("确定", AlertAction::Style::Default, [&](AlertAction&) { ++answered; }));
    screen->present(alert, true);
    ui.settle();
    EXPECT_EQ(screen->presentedViewController(), alert);
    auto later = popUpWindow();
    auto windows = Application::shared().windows();
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows.back(), alert->view()->window());
    EXPECT_GT(windows.back()->windowLevel(), kWindowLevelAlert);
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"温馨提示\"\n  \"备注名或地址不能为空\"\n  [确定]\n");
    EXPECT_FALSE(ui.tap("登录"));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(Application::shared().windows(), (std::vector<WindowPtr>{window, popUp, later}));
    EXPECT_EQ(Application::shared().keyWindow(), later);
}

TEST_F(DriverTest, AnAlertActionRunsAfterTheDismissal) {
    auto screen = showLogin();
    auto alert = AlertController::create("标题", "消息");
    bool stillPresented = true;
    alert->addAction(AlertAction::make("取消", AlertAction::Style::Cancel));
    alert->addAction(AlertAction::make("好", AlertAction::Style::Default, [&](AlertAction&) {
        stillPresented = screen->presentedViewController() != nullptr;
    }));
    screen->present(alert, false);
    ASSERT_TRUE(ui.pressAlert("好")) << ui.error();
    EXPECT_FALSE(stillPresented);
}

TEST_F(DriverTest, ACoveredButtonCannotBeTapped) {
    auto screen = showLogin();
    auto cover = View::create({0, 190, 320, 60});
    screen->view()->addSubview(cover);
    EXPECT_FALSE(ui.tap("登录"));
    EXPECT_EQ(screen->logins, 0);
    // A view that takes no touches lets them through.
    cover->userInteractionEnabled = false;
    EXPECT_TRUE(ui.tap("登录")) << ui.error();
    EXPECT_EQ(screen->logins, 1);
}

TEST_F(DriverTest, HiddenAndDisabledButtonsCannotBeTapped) {
    auto screen = showLogin();
    screen->loginButton->setEnabled(false);
    EXPECT_FALSE(ui.tap("登录"));
    screen->loginButton->setEnabled(true);
    screen->loginButton->setHidden(true);
    EXPECT_FALSE(ui.tap("loginButton"));
    EXPECT_EQ(screen->logins, 0);
}

TEST_F(DriverTest, AWindowOfAHigherLevelBlocksTaps) {
    auto screen = showLogin();
    auto message = Window::create();
    message->setWindowLevel(3000);
    message->setBackgroundColor(Color::clear());
    auto label = Label::create({20, 400, 280, 30}, "已保存");
    label->role = "message";
    message->addSubview(label);
    message->makeKeyAndVisible();
    EXPECT_FALSE(ui.tap("登录"));
    EXPECT_EQ(ui.error(),
              "loginButton is covered by <message> of a window above: wait for it to go (wait-gone <message>)");
    message.reset();  // the window leaves the screen with its last owner
    EXPECT_TRUE(ui.tap("登录")) << ui.error();
    EXPECT_EQ(window, Application::shared().keyWindow());
}

// A tap that something covers is refused with what covers it, as the screen prints it, and how to be
// rid of it: the buttons of an overlay (an alert's pressed with `alert`), else waiting for it to go (a
// window above: AWindowOfAHigherLevelBlocksTaps).
TEST_F(DriverTest, ARefusedTapSaysWhatCoversItAndHowToCloseIt) {
    auto screen = showLogin();
    ASSERT_TRUE(ui.tap("登录")) << ui.error();  // an alert over the screen, in its window
    // A guide drawn over the whole window after the alert.
    auto guide = View::create(window->bounds());
    guide->role = "guide";
    guide->name = "FirstUnlockGuide";
    guide->add<Button>({100, 400, 120, 40}, "ensureButton", Button::Type::System)->setTitle("我知道了");
    window->addSubview(guide);
    auto busy = View::create(window->bounds());
    busy->role = "busy";

    EXPECT_FALSE(ui.pressAlert("确定"));
    EXPECT_EQ(ui.error(), "button \"确定\" is covered by <guide> FirstUnlockGuide: close it first (tap 我知道了)");
    guide->removeFromSuperview();
    EXPECT_FALSE(ui.tap("loginButton"));
    EXPECT_EQ(ui.error(), "loginButton is covered by <alert>: close it first (alert 确定)");
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    screen->view()->addSubview(busy);
    EXPECT_FALSE(ui.tap("loginButton"));
    EXPECT_EQ(ui.error(), "loginButton is covered by <busy>: wait for it to go (wait-gone <busy>)");
}

TEST_F(DriverTest, FindsByExactTextThenContainedTextThenNameThenRoleThenTag) {
    auto screen = showLogin();
    auto extra = Label::create({20, 300, 200, 30}, "登录失败");
    extra->tag = 77;
    screen->view()->addSubview(extra);
    auto cover = View::create({0, 0, 50, 50});
    cover->role = "busy";
    screen->view()->addSubview(cover);
    EXPECT_EQ(ui.find("<busy>"), cover);
    EXPECT_EQ(ui.find("busy"), nullptr);
    EXPECT_EQ(ui.find("<>"), nullptr);
    EXPECT_EQ(ui.find("登录"), screen->loginButton);  // exact beats contained, also above it
    EXPECT_EQ(ui.find("失败"), extra);
    EXPECT_EQ(ui.find("请输入手机号"), screen->iphoneField);  // a placeholder
    EXPECT_EQ(ui.find("passwordField"), screen->passwordField);
    EXPECT_EQ(ui.find("77"), extra);
    EXPECT_EQ(ui.find("nothing here"), nullptr);
}

TEST_F(DriverTest, GoesBackWithTheBarButtonOrTheEdgeSwipe) {
    auto screen = showLogin();
    auto nav = screen->navigationController();
    nav->push(ViewController::create(), true);
    ui.settle();
    ASSERT_TRUE(ui.goBack()) << ui.error();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(ui.goBack());  // the root: the edge swipe does not begin

    nav->setNavigationBarHidden(true);
    nav->push(ViewController::create(), false);
    ASSERT_TRUE(ui.goBack()) << ui.error();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A pop-up in a window of its own over the screen takes the back button's tap and the edge swipe: going
// back is refused with what covers the button and how to close it, as a tap is.
TEST_F(DriverTest, GoingBackUnderAPopUpSaysWhatCoversTheBackButton) {
    auto screen = showLogin();
    auto nav = screen->navigationController();
    nav->push(ViewController::create(), true);
    ui.settle();
    auto popUp = Window::create();
    popUp->setWindowLevel(kWindowLevelAlert);
    popUp->addSubview(View::create(popUp->bounds()));  // the dimmed blank area around the panel
    auto panel = popUp->add<View>({20, 150, 280, 200});
    panel->role = "pop-up";
    panel->add<Button>({0, 150, 280, 44}, "cancelButton", Button::Type::System)->setTitle("取消");
    popUp->makeKeyAndVisible();
    ui.settle();
    EXPECT_FALSE(ui.goBack());
    EXPECT_EQ(ui.error(), "back is covered by <pop-up> of a window above: close it first (tap 取消)");
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    popUp.reset();
    ASSERT_TRUE(ui.goBack()) << ui.error();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A screen that hides the back button, or shows an item of its own in its place, is not swiped away
// (the device list shown over the login screen has no way back); its own button named "back" is
// pressed instead.
TEST_F(DriverTest, NoEdgeSwipeBackFromAScreenWithoutTheBarsBackButton) {
    auto screen = showLogin();
    auto nav = screen->navigationController();
    for (const bool ownItem : {false, true}) {
        SCOPED_TRACE(ownItem);
        auto top = ViewController::create();
        if (ownItem)
            top->navigationItem.leftBarButtonItems = {
                BarButtonItem::withView(Button::create(Button::Type::Custom, {0, 0, 44, 44}))};
        else
            top->navigationItem.hidesBackButton = true;
        // A row across the middle, where a swipe from the edge would pass.
        auto row = Button::create(Button::Type::Custom, {0, Screen::height() / 2 - 40, Screen::width(), 80});
        int rowTaps = 0;
        row->addTarget([&rowTaps](Control&) { ++rowTaps; }, TouchUpInside);
        top->view()->addSubview(row);
        nav->push(top, false);
        ui.settle();
        EXPECT_FALSE(ui.goBack());
        EXPECT_EQ(nav->topViewController(), top);
        EXPECT_EQ(rowTaps, 0);

        auto back = Button::create(Button::Type::Custom, {5, 80, 44, 44});
        back->name = "back";
        bool pressed = false;
        back->addTarget([&pressed](Control&) { pressed = true; }, TouchUpInside);
        top->view()->addSubview(back);
        EXPECT_TRUE(ui.goBack()) << ui.error();
        EXPECT_TRUE(pressed);
        nav->popTo(screen, false);
        ui.settle();
    }
}

// A finger reads a label as the name of what it captions: the icon above it, the field beside or
// below it. A label that takes taps itself, or names nothing near, stays what is tapped.
TEST_F(DriverTest, ALabelNamesTheIconAboveItAndTheFieldBesideOrBelowIt) {
    auto screen = showLogin();
    auto root = screen->view();
    auto icon = Button::create(Button::Type::Custom, {20, 300, 60, 60});
    int pressed = 0;
    icon->addTarget([&pressed](Control&) { ++pressed; }, TouchUpInside);
    root->addSubview(icon);
    root->addSubview(Label::create({10, 364, 80, 20}, "添加设备"));
    root->addSubview(Label::create({200, 500, 80, 20}, "远处的字"));
    root->addSubview(Label::create({20, 435, 70, 20}, "验证码"));
    auto code = root->add<TextField>({20, 460, 200, 30}, "code");

    ASSERT_TRUE(ui.tap("添加设备")) << ui.error();
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(ui.tap("远处的字")) << ui.error();  // a plain label: the tap does nothing
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(ui.type("手机号", "138")) << ui.error();  // the label left of iphoneField
    EXPECT_EQ(screen->iphoneField->text(), "138");
    ASSERT_TRUE(ui.type("验证码", "1234")) << ui.error();
    EXPECT_EQ(code->text(), "1234");
    EXPECT_FALSE(ui.type("远处的字", "x"));
}

// A screen's own bar over a list whose pull-to-refresh header waits above its first row: the bar's
// title lies over the header, which the list's clip hides, so the title names no control and takes
// the tap itself, to no end. A caption, a button and a row's text take theirs.
TEST_F(DriverTest, ATitleOverAListsRefreshHeaderTakesNoTaps) {
    auto screen = showLogin();
    auto root = screen->view();
    struct OneRow : TableViewDataSource {
        int numberOfRows(TableView&, int) override { return 1; }
        TableViewCellPtr cellForRow(TableView&, IndexPath) override {
            auto cell = TableViewCell::create(TableViewCell::Style::Default, "row");
            cell->textLabel()->setText("Home-5G");
            return cell;
        }
    };
    auto rows = std::make_shared<OneRow>();
    auto table = TableView::create({0, 320, 320, 130});
    table->dataSource = rows;
    int refreshed = 0;
    table->addRefreshControl(RefreshHeader::create([&refreshed] { ++refreshed; }));
    root->insertSubview(table, 0);
    auto bar = root->add<ImageView>({0, 270, 320, 50});
    bar->add<Label>({100, 10, 120, 40})->setText("WiFi设置");
    root->add<Button>({20, 460, 40, 30});
    root->addSubview(Label::create({10, 492, 80, 20}, "添加设备"));
    ui.settle();

    EXPECT_FALSE(ui.takesTaps("WiFi设置"));
    ASSERT_TRUE(ui.tap("WiFi设置")) << ui.error();
    EXPECT_EQ(refreshed, 0);
    EXPECT_FALSE(ui.takesTaps("无此字"));
    EXPECT_TRUE(ui.takesTaps("添加设备"));
    EXPECT_TRUE(ui.takesTaps("loginButton"));
    EXPECT_TRUE(ui.takesTaps("Home-5G"));
}

// Two buttons stacked without a gap, each with its caption lying on it: the lower caption names the
// button it lies on, not the one whose bottom touches its top.
TEST_F(DriverTest, ACaptionNamesTheButtonItLiesOnBeforeTheOneAbove) {
    auto screen = showLogin();
    auto root = screen->view();
    int upper = 0, lower = 0;
    root->add<Button>({0, 380, 320, 48}, "upper")->addTarget([&upper](Control&) { ++upper; }, TouchUpInside);
    root->add<Button>({0, 428, 320, 48}, "lower")->addTarget([&lower](Control&) { ++lower; }, TouchUpInside);
    for (auto [y, text] : {std::pair{380.0, "添加设备"}, std::pair{428.0, "设置常用锁"}}) {
        auto caption = Label::create({120, y, 120, 48}, text);
        caption->userInteractionEnabled = false;
        root->addSubview(caption);
    }
    ASSERT_TRUE(ui.tap("设置常用锁")) << ui.error();
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 0);
    ASSERT_TRUE(ui.tap("添加设备")) << ui.error();
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 1);
}

// A button is tapped by what the screen prints for it: its image's name when it has neither title
// nor name.
TEST_F(DriverTest, AButtonPrintedByItsImageIsTappedByIt) {
    auto screen = showLogin();
    auto back = screen->view()->add<Button>({10, 380, 44, 44});
    back->setImage(Image::named("HF_back_button_icon"));
    int pressed = 0;
    back->addTarget([&pressed](Control&) { ++pressed; }, TouchUpInside);
    ASSERT_NE(ui.dump().find("[HF_back_button_icon]"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("HF_back_button_icon")) << ui.error();
    EXPECT_EQ(pressed, 1);
}

// A button beside a field's text (its side view, "通讯录") shows on the screen: the screen prints it on
// the field's line and a finger taps it. A caption beside the text is the field's own furniture, and a
// side view the field's mode keeps out while it is not edited is not there at all.
TEST_F(DriverTest, AControlBesideAFieldsTextIsPrintedAndTapped) {
    auto screen = showLogin();
    auto phone = screen->view()->add<TextField>({20, 380, 280, 35}, "phone");
    phone->placeholder = "请输入手机号";
    phone->leftView = Label::create({0, 0, 70, 35}, "手机号：");
    phone->leftViewMode = TextField::ViewMode::Always;
    auto contacts = Button::create(Button::Type::Custom, {0, 0, 60, 30});
    contacts->setTitle("通讯录");
    int pressed = 0;
    contacts->addTarget([&pressed](Control&) { ++pressed; }, TouchUpInside);
    phone->rightView = contacts;
    phone->rightViewMode = TextField::ViewMode::Always;
    auto clearAll = Button::create(Button::Type::Custom, {0, 0, 30, 30});
    clearAll->setTitle("清空");
    screen->passwordField->rightView = clearAll;
    screen->passwordField->rightViewMode = TextField::ViewMode::WhileEditing;
    ui.settle();

    EXPECT_NE(ui.dump().find("field phone (请输入手机号) [通讯录]"), std::string::npos) << ui.dump();
    EXPECT_EQ(ui.dump().find("手机号："), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.tap("通讯录")) << ui.error();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(ui.exists("清空"));
}

// A panel that takes taps of its own (one that ends the typing) is tapped where the panel itself is,
// not on the button that lies at its middle.
TEST_F(DriverTest, APanelIsTappedBesideTheControlsInIt) {
    auto screen = showLogin();
    auto panel = screen->view()->add<View>({0, 300, 320, 200}, "panel");
    int panelTaps = 0, sent = 0;
    panel->addGestureRecognizer(
        GestureRecognizer::make<TapGestureRecognizer>([&panelTaps](GestureRecognizer&) { ++panelTaps; }));
    panel->add<Button>({20, 80, 280, 44}, "send")->addTarget([&sent](Control&) { ++sent; }, TouchUpInside);
    ASSERT_TRUE(ui.tap("panel")) << ui.error();
    EXPECT_EQ(panelTaps, 1);
    EXPECT_EQ(sent, 0);
}

TEST_F(DriverTest, ReturnKeyAsksTheDelegate) {
    auto screen = showLogin();
    bool ended = false;
    screen->passwordField->addTarget([&](Control&) { ended = true; }, EditingDidEndOnExit);
    ASSERT_TRUE(ui.type("passwordField", "abc")) << ui.error();
    ASSERT_TRUE(ui.pressReturn()) << ui.error();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(screen->passwordField->isFirstResponder());
}

// A button at a field's side (a password's eye, a contact picker) is on the screen as any other: the
// field's line shows it, and it is found and tapped by its title or name; the field's caption is not.
TEST_F(DriverTest, AButtonAtAFieldsSideIsPrintedWithItAndTapped) {
    auto screen = showLogin();
    auto eye = Button::create(Button::Type::Custom, {0, 0, 30, 30});
    eye->name = "eyeButton";
    int pressed = 0;
    eye->addTarget([&pressed](Control&) { ++pressed; }, TouchUpInside);
    screen->passwordField->rightView = eye;
    screen->passwordField->rightViewMode = TextField::ViewMode::WhileEditing;
    auto caption = Label::create({0, 0, 40, 30}, "captionLabel");
    caption->setText("密码：");
    screen->passwordField->leftView = caption;
    screen->passwordField->leftViewMode = TextField::ViewMode::Always;
    EXPECT_FALSE(ui.tap("eyeButton")) << "the eye shows only while the field is edited";
    ASSERT_TRUE(ui.type("passwordField", "abc")) << ui.error();
    EXPECT_NE(ui.dump().find("field passwordField \"•••\" (editing) [eyeButton]\n"), std::string::npos)
        << ui.dump();
    ASSERT_TRUE(ui.tap("eyeButton")) << ui.error();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(screen->passwordField->text(), "abc");
    EXPECT_EQ(ui.find("密码："), nullptr);
}
