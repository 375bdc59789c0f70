#include "tests/Platform/UIKit/SampleScreen.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class ScreenDumpTest : public UIKitTest {};

TEST_F(ScreenDumpTest, TheSampleScreen) {
    auto screen = ViewController::create<SampleLoginScreen>();
    show(NavigationController::create(screen));
    ASSERT_TRUE(ui.type("iphoneField", "138")) << ui.error();
    ASSERT_TRUE(ui.type("passwordField", "secret")) << ui.error();
    EXPECT_EQ(ui.dump(),
              "window 0\n"
              "  nav: \"登录\"\n"
              "  \"手机号\"\n"
              "  field iphoneField \"138\"\n"
              "  \"密码\"\n"
              "  field passwordField \"••••••\" (editing)\n"
              "  [登录]\n");
    ASSERT_TRUE(ui.tap("登录")) << ui.error();
    EXPECT_EQ(ui.dump(),
              "window 0\n"
              "  nav: \"登录\"\n"
              "  \"手机号\"\n"
              "  field iphoneField \"138\"\n"
              "  \"密码\"\n"
              "  field passwordField \"••••••\" (editing)\n"
              "  [登录]\n"
              "  <alert>\n"
              "    \"温馨提示\"\n"
              "    \"欢迎\"\n"
              "    [确定]\n");
}

TEST_F(ScreenDumpTest, WindowsByLevelRolesStatesAndHiddenViews) {
    auto root = ViewController::create();
    show(root);
    auto& v = root->view();
    auto field = TextField::create({10, 10, 100, 30});
    field->name = "nameField";
    field->placeholder = "名称";
    v->addSubview(field);
    auto button = Button::create(Button::Type::Custom, {10, 50, 44, 44});
    button->name = "unlockButton";  // no title: the name shows
    button->setSelected(true);
    v->addSubview(button);
    auto sw = Switch::create({200, 50, 0, 0});
    sw->name = "soundSwitch";
    sw->setOn(true);
    v->addSubview(sw);
    auto seg = SegmentedControl::create({"全部", "门锁"}, {10, 100, 200, 30});
    seg->setSelectedSegmentIndex(1);
    v->addSubview(seg);
    auto hidden = Label::create({10, 140, 100, 20}, "看不见");
    hidden->setHidden(true);
    v->addSubview(hidden);
    auto offscreen = Label::create({400, 140, 100, 20}, "屏幕外");
    v->addSubview(offscreen);
    auto busy = View::create(v->bounds());
    busy->role = "busy";
    v->addSubview(busy);

    auto top = Window::create();
    top->setWindowLevel(3000);
    auto message = Label::create({20, 480, 280, 20}, "已删除");
    message->role = "message";
    top->addSubview(message);
    top->makeKeyAndVisible();

    EXPECT_EQ(ui.dump(),
              "window 0\n"
              "  field nameField (名称)\n"
              "  [unlockButton (selected)]\n"
              "  switch soundSwitch on\n"
              "  segments: 全部 | *门锁*\n"
              "  <busy>\n"
              "window 3000\n"
              "  <message> \"已删除\"\n");
}
