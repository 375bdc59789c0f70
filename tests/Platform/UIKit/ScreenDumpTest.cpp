/*
 * Pins down the text that ui.dump() prints for what is on screen. Each test shows a controller,
 * arranges views in it or in further windows, and compares the whole dump, so order, indentation
 * and the absence of a line count as much as the wording. A change to the dump's format therefore
 * has to be carried into the expected strings here.
 */
#include "tests/Platform/UIKit/SampleScreen.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class ScreenDumpTest : public UIKitTest {};

TEST_F(ScreenDumpTest, TheSampleScreen) {
    // The heading takes the class name of the screen, not that of the navigation controller around
    // it; the title set in viewDidLoad becomes the nav line.
    auto screen = ViewController::create<SampleLoginScreen>();
    show(NavigationController::create(screen));
    ASSERT_TRUE(ui.type("iphoneField", "138")) << ui.error();
    ASSERT_TRUE(ui.type("passwordField", "secret")) << ui.error();
    // The secure field prints a bullet for each of the six letters of "secret", and the editing
    // mark sits on the field typed into last.
    EXPECT_EQ(ui.dump(),
              "screen SampleLoginScreen\n"
              "  nav: \"登录\"\n"
              "  \"手机号\"\n"
              "  field iphoneField \"138\"\n"
              "  \"密码\"\n"
              "  field passwordField \"••••••\" (editing)\n"
              "  [登录]\n");
    // This text is both the bar's title and the button's; the alert in the next dump shows that
    // the tap reached the button.
    ASSERT_TRUE(ui.tap("登录")) << ui.error();
    // The alert follows the lines of the screen it covers, which still print, and it greets
    // because the phone field holds "138".
    EXPECT_EQ(ui.dump(),
              "screen SampleLoginScreen\n"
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
    // Index 1 is the second segment, the one printed between asterisks.
    seg->setSelectedSegmentIndex(1);
    v->addSubview(seg);
    // Lies within the view, so being hidden is what keeps it out of the dump; the next label is
    // not hidden but starts at x 400, past the right edge.
    auto hidden = Label::create({10, 140, 100, 20}, "看不见");
    hidden->setHidden(true);
    v->addSubview(hidden);
    auto offscreen = Label::create({400, 140, 100, 20}, "屏幕外");
    v->addSubview(offscreen);
    // Covers the whole view but is given no background, and what lies beneath it still prints.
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
              "screen ViewController\n"
              "  field nameField (名称)\n"
              "  [unlockButton (selected)]\n"
              "  switch soundSwitch on\n"
              "  segments: 全部 | *门锁*\n"
              "  <busy>\n"
              "window <message>\n"
              "  <message> \"已删除\"\n");
}

// A window that shows no screen is headed by what it holds: the roles of its outermost views with one,
// else its first view.
TEST_F(ScreenDumpTest, AWindowWithoutAScreenIsHeadedByWhatItHolds) {
    show(ViewController::create());
    auto alerts = Window::create();
    alerts->setWindowLevel(2001);
    auto cover = View::create(alerts->bounds());  // no role: the roles below it name the window
    auto alert = cover->add<View>({20, 200, 280, 100});
    alert->role = "alert";
    alert->add<Label>({10, 10, 260, 20})->setText("温馨提示");
    auto inner = alert->add<View>({10, 40, 260, 20});
    inner->role = "busy";  // inside the alert: not the window's own
    alerts->addSubview(cover);
    auto pop = View::create({20, 320, 280, 100});
    pop->role = "pop-up";
    alerts->addSubview(pop);
    alerts->makeKeyAndVisible();
    auto plain = Window::create();
    plain->setWindowLevel(3000);
    plain->add<Label>({20, 480, 280, 20}, "toastLabel")->setText("已保存");
    plain->makeKeyAndVisible();
    // The cover adds neither a line nor an indent: its alert stands directly under the window, and
    // the alert's own contents go one step deeper. The windows come in order of level, 2001 before
    // 3000.
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "window <alert> <pop-up>\n"
              "  <alert>\n"
              "    \"温馨提示\"\n"
              "    <busy>\n"
              "  <pop-up>\n"
              "window toastLabel\n"
              "  \"已保存\"\n");
}

// Rows that take no touch or whose title is greyed say so; an image prints its name only when it tells
// something.
TEST_F(ScreenDumpTest, DisabledRowsAndImagesThatTellSomething) {
    auto root = ViewController::create();
    show(root);
    auto& v = root->view();
    // The cells sit straight in the view with no table around them. The cell is returned so that a
    // caller can change it after it is added.
    const auto row = [&v](double y, const std::string& title) {
        auto cell = TableViewCell::create();
        cell->setFrame({0, y, 320, 44});
        cell->textLabel()->setText(title);
        v->addSubview(cell);
        return cell;
    };
    row(0, "门锁编码");
    row(44, "门锁地址")->userInteractionEnabled = false;
    row(88, "门锁升级")->textLabel()->enabled = false;
    auto signal = ImageView::create({280, 140, 20, 20}, Image::named("TTV_dev_list_wifi_3"));
    signal->dumpsImage = true;
    v->addSubview(signal);
    // Has an image but leaves dumpsImage unset, so no line comes of it.
    v->addSubview(ImageView::create({10, 140, 20, 20}, Image::named("back_member")));
    v->addSubview(ImageView::create({40, 140, 20, 20}));  // nothing to tell
    auto empty = ImageView::create({70, 140, 20, 20});
    empty->dumpsImage = true;  // no image: nothing shows
    v->addSubview(empty);
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  - \"门锁编码\"\n"
              "  - (disabled) \"门锁地址\"\n"
              "  - (disabled) \"门锁升级\"\n"
              "  image TTV_dev_list_wifi_3\n");
}

// Controls that take no touch say so, a text field as a button does.
TEST_F(ScreenDumpTest, DisabledFieldsAndButtons) {
    auto root = ViewController::create();
    show(root);
    auto& v = root->view();
    auto address = v->add<TextField>({10, 10, 200, 30}, "addLocationTF");
    address->placeholder = "安装地址";
    address->setEnabled(false);
    auto filled = v->add<TextField>({10, 50, 200, 30}, "remarkTF");
    filled->setText("客厅");
    filled->setEnabled(false);
    v->add<Button>({10, 90, 44, 44}, "saveButton")->setEnabled(false);
    // An empty field prints its placeholder in parentheses, a filled one its text in quotes. The
    // state follows a field's line but stands inside a button's brackets.
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  field addLocationTF (安装地址) (disabled)\n"
              "  field remarkTF \"客厅\" (disabled)\n"
              "  [saveButton (disabled)]\n");
}

// A text of two lines prints on one line with its line break as \n: the indentation of what follows
// stays whole.
TEST_F(ScreenDumpTest, ALineBreakInATextPrintsEscaped) {
    auto root = ViewController::create();
    show(root);
    auto& v = root->view();
    auto label = v->add<Label>({10, 10, 200, 40});
    label->numberOfLines = 2;
    label->setText("开锁记录\n今天 3 次");
    v->add<TextField>({10, 60, 200, 30}, "remarkTF")->setText("客厅");
    // The expected text has a backslash and the letter n, two characters, where the label holds
    // one line break.
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  \"开锁记录\\n今天 3 次\"\n"
              "  field remarkTF \"客厅\"\n");
}
