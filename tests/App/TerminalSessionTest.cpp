/*
 * Runs one-line terminal commands through a TerminalSession on small screens built here, and
 * checks the outcome's ok flag and error text, the state of the screen or simulated device behind
 * the line, and the notices gathered since the last take. The fixture shows a sign-in screen and
 * settles it; a test that needs another screen replaces the window's root or pushes onto its
 * navigation stack, and settles again. Scroll positions, the fingerprint switch, armed knobs and
 * unread notices carry over from line to line, so the order of lines and of table entries matters.
 * Service commands also need session.demo set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "App/DemoEnvironment.h"
#include "App/TerminalEcho.h"
#include "App/TerminalSession.h"
#include "Classes/Ble/BleCoreService.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Screens/StandInScreens.h"
#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/CLLockView.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/Services/ImagePicker.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/UIKit/RefreshHeader.h"
#include "Platform/UIKit/UIKit.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ServiceSession.h"

namespace {

using namespace platform::ui;

// Keeps what the application told its delegate, in order of arrival. Pushes and life-cycle events
// go to separate lists, so a test can check the order within one list but not whether a push came
// before or after a change to the background.
class RecordingDelegate : public ApplicationDelegate {
  public:
    std::vector<nlohmann::json> payloads;
    std::vector<std::string> events;
    void didReceiveRemoteNotification(const nlohmann::json& payload) override { payloads.push_back(payload); }
    void didEnterBackground() override { events.push_back("background"); }
    void willEnterForeground() override { events.push_back("foreground"); }
};

// The fixture's starting screen. Its title and its button both read "登录", and its fields are
// addressed by the names "phoneField" and "passwordField". The two field pointers are null until
// viewDidLoad has run, so a test may use them only once the window has shown the screen.
class SessionSignInScreen : public ViewController {
  public:
    TextFieldPtr phoneField, passwordField;
    void viewDidLoad() override {
        setTitle("登录");
        phoneField = TextField::create({20, 50, 280, 30});
        phoneField->name = "phoneField";
        // These limits are what the typing tests push against. Typing 1390000000123, thirteen
        // digits, into the empty field keeps 13900000001 and refuses "23"; full-width digits are
        // refused as well, since they do not count as digits here.
        phoneField->setLimit({.maxLength = 11, .digitsOnly = true});
        view()->addSubview(phoneField);
        passwordField = TextField::create({20, 100, 280, 30});
        passwordField->name = "passwordField";
        passwordField->secureTextEntry = true;
        passwordField->setLimit({.maxLength = 20});
        view()->addSubview(passwordField);
        auto button = Button::create(Button::Type::Custom, {20, 200, 280, 44});
        button->setTitle("登录");
        button->addTarget(selfAs<SessionSignInScreen>(), &SessionSignInScreen::signIn, TouchUpInside);
        view()->addSubview(button);
    }
    // Signing in ignores what the fields hold and sends no request: it puts up the same alert each
    // time. Other tests rely on that, tapping "登录" simply to get an alert with a "确定" button over
    // the screen.
    void signIn(Control&) {
        auto alert = AlertController::create("温馨提示", "密码错误");
        alert->addAction(AlertAction::make("确定"));
        present(alert, true);
    }
};

// Forty rows of 44 points, more than a screen holds.
class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    TableViewPtr table;
    std::string firstRow;  // the first row's text, when set
    void viewDidLoad() override {
        setTitle("列表");
        table = TableView::create(view()->bounds());
        table->dataSource = selfAs<TableViewDataSource>();
        table->setDelegate(selfAs<TableViewDelegate>());
        view()->addSubview(table);
    }
    int numberOfRows(TableView&, int) override { return 40; }
    TableViewCellPtr cellForRow(TableView& tableView, IndexPath p) override {
        // A reused cell still carries the text of the row it showed before, so the text is set
        // below whether the cell was dequeued or newly made. Skipping that for reused cells would
        // leave stale row numbers on screen, and the scroll tests find rows by their text.
        auto cell = tableView.dequeueReusableCell("row");
        if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, "row");
        // Row 0 reads "行 0" until a test sets firstRow; the other rows always show their number. A
        // changed firstRow reaches the screen when the table asks for the cell again, so tests
        // call reloadData after setting it.
        cell->textLabel()->setText(p.row == 0 && !firstRow.empty() ? firstRow : "行 " + std::to_string(p.row));
        return cell;
    }
};

// Two panels of latest items, each headed by its title with a "更多" beside it (the second button named),
// and a third "更多" under a pop-up that covers the lower part of the screen.
class TwoMoresScreen : public ViewController {
  public:
    // The title of the panel whose "更多" was tapped, one entry per tap. The buttons write here and
    // runTapCases clears it before each line, so after a line it holds just what that line opened.
    std::vector<std::string> opened;
    void viewDidLoad() override {
        setTitle("主页");
        // The panels are 55 points high and start at 80, 160 and 240. The pop-up added last spans
        // 240 to 440 at the panels' full width, so it hides the third panel, 240 to 295,
        // completely. Three buttons read "更多", but a finger can reach two; moving the panels or
        // the pop-up would change that count and the #n numbers the test expects.
        int y = 80;
        for (const char* title : {"开门记录", "推送信息", "隐藏"}) {
            auto panel = View::create({0, static_cast<double>(y), 320, 55});
            panel->addSubview(Label::create({20, 0, 100, 55}, title));
            auto more = Button::create(Button::Type::Custom, {250, 0, 60, 55});
            more->setTitle("更多");
            // A name gives this button one more way to be reached, and the refusal lists it first:
            // "tap messagesMore" before the panel's title and the number. The other visible button
            // has no name, so the test sees both forms of the listing.
            if (std::string(title) == "推送信息") more->name = "messagesMore";
            more->addTarget([this, title](Control&) { opened.push_back(title); }, TouchUpInside);
            panel->addSubview(more);
            view()->addSubview(panel);
            y += 80;
        }
        auto popUp = View::create({0, 240, 320, 200});
        popUp->role = "pop-up";
        popUp->setBackgroundColor(Color::white());
        view()->addSubview(popUp);
    }
};

// A lock's home as it first shows: the records' section, then the messages' header cut at the list's
// foot (its "更多" shows, its title not), then a third section wholly below; each header holds its title
// and a "更多", each row its text, the last row of the messages and of the third section a "删除" too.
class SectionsScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::string> opened;
    TableViewPtr table;
    void viewDidLoad() override {
        setTitle("主页");
        // The height of 162 cuts the list in the middle of the second header. With 44-point rows
        // the first section takes 55 + 2 x 44 = 143 points, so the second header spans 143 to 198
        // and 19 points of it show. Its button starts at the header's top and shows; its title
        // starts 25 points down, at 168, and does not. The third section begins at 286, below the
        // list's foot.
        table = TableView::create({0, 64, 320, 162});
        view()->addSubview(table);
        // shared_from_this needs a shared owner to exist already, so this screen must be made
        // through ViewController::create and not built on the stack. The cast then turns the base
        // pointer into the table's data source type.
        table->dataSource = std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this());
        table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
    }
    int numberOfSections(TableView&) override { return 3; }
    // The third section has one row, so the empty second entry of the last line of kRows is not
    // read. The counts also feed cellForRow, which uses them to find a section's last row.
    int numberOfRows(TableView&, int section) override { return section == 2 ? 1 : 2; }
    double heightForHeader(TableView&, int) override { return 55; }
    ViewPtr viewForHeader(TableView&, int section) override {
        const std::string title = kTitles[section];
        auto header = View::create({0, 0, 320, 55});
        header->addSubview(Label::create({45, 25, 100, 20}, title));
        auto more = Button::create(Button::Type::Custom, {250, 0, 60, 55});
        more->setTitle("更多");
        // The title is copied into the handler because the button outlives this call, while the
        // local string does not. The same holds for the row text captured by the "删除" buttons in
        // cellForRow.
        more->addTarget([this, title](Control&) { opened.push_back(title); }, TouchUpInside);
        header->addSubview(more);
        return header;
    }
    TableViewCellPtr cellForRow(TableView&, IndexPath path) override {
        static const char* const kRows[3][2] = {
            {"App开锁", "自定义密码开门"}, {"门铃", "低电量"}, {"门未关", ""}};
        const std::string text = kRows[path.section][path.row];
        auto cell = TableViewCell::create();
        cell->contentView()->addSubview(Label::create({15, 0, 150, 44}, text));
        // Picks the last row of the second and third sections: row 1 of section 1, "低电量", and row
        // 0 of section 2, "门未关". The records' section gets no "删除". A tap records the row's text
        // after the word, as in "删除 低电量", which keeps it apart from a "更多" that records a bare
        // title.
        if (path.section > 0 && path.row == numberOfRows(*table, path.section) - 1) {
            auto remove = Button::create(Button::Type::Custom, {250, 0, 60, 44});
            remove->setTitle("删除");
            remove->addTarget([this, text](Control&) { opened.push_back("删除 " + text); }, TouchUpInside);
            cell->contentView()->addSubview(remove);
        }
        return cell;
    }
    static constexpr const char* kTitles[] = {"开门记录", "推送信息", "其他"};
};

// The older bind's list of locks in range: a row each, two of them "(已安装)".
class LocksInRangeScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    // The full text of a chosen row. These rows hold no buttons, so the table's didSelectRow fills
    // the list, which shows that a row itself counts as something a tap can choose.
    std::vector<std::string> opened;
    void viewDidLoad() override {
        setTitle("选择门锁");
        auto table = TableView::create({0, 64, 320, 300});
        view()->addSubview(table);
        table->dataSource = std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this());
        table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
    }
    int numberOfRows(TableView&, int) override { return 3; }
    TableViewCellPtr cellForRow(TableView&, IndexPath path) override {
        auto cell = TableViewCell::create();
        cell->textLabel()->setText(kRows[path.row]);
        return cell;
    }
    void didSelectRow(TableView&, IndexPath path) override { opened.push_back(kRows[path.row]); }
    // "已安装" is part of two of the texts, so tapping by it alone is ambiguous, while the full text
    // of either row is unique. The table has no section titles, so the refusal offers the full
    // text and the number, and no "in" form.
    static constexpr const char* kRows[] = {"10.1.9.1", "10.1.2.3(已安装)", "10.1.2.6(已安装)"};
};

// Puts the sign-in screen into a navigation stack in a key window, with a recording delegate set
// before the launch. The session is a member and so is constructed before SetUp runs; the tests on
// failing requests build their own session inside the test body instead. When a test replaces the
// window's root, screen still points at the sign-in screen, which is then no longer shown.
class TerminalSessionTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        delegate = std::make_shared<RecordingDelegate>();
        Application::shared().setDelegate(delegate);
        Application::shared().launch();
        window = Window::create();
        screen = ViewController::create<SessionSignInScreen>();
        window->setRootViewController(NavigationController::create(screen));
        window->makeKeyAndVisible();
        session.driver().settle();
    }
    // The request log started, and every request failing below the service with that cause.
    static void logAndFailEveryRequest(int code, const std::string& cause) {
        DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
        // The code and the cause are captured by value because the installed handler runs for
        // requests started after this function has returned. It answers by failing the request, so
        // no service is contacted and the request sees a failure of the connection itself, not an
        // error reply.
        platform::InProcessTransport::install(
            [code, cause](const platform::URLRequest&, platform::InProcessTransport::Responder responder) {
                responder.fail(platform::url_error::make(code, cause));
            });
    }
    // A line of a tap table: what the screen opened (empty: nothing), the parts of the refusal (none: the
    // line succeeds).
    struct TapCase {
        const char* line;
        const char* opened;
        std::vector<std::string> told;
    };
    // Runs the lines in order against the screen now shown, so a "scroll" line sets the stage for
    // those after it. The vector passed in must be the screen's own, since its handlers write
    // there. The refusal is checked by parts rather than as a whole, and a failed check does not
    // stop the table, so one wrong case can upset later ones that depend on its scroll.
    void runTapCases(std::vector<std::string>& opened, const std::vector<TapCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            opened.clear();
            const auto outcome = session.run(c.line);
            EXPECT_EQ(outcome.ok, c.told.empty()) << outcome.error;
            for (const auto& part : c.told)
                EXPECT_NE(outcome.error.find(part), std::string::npos) << outcome.error;
            // An empty opened string has the terminator as its first character, so it expects an
            // empty list. Otherwise the list must hold exactly that one entry, which also catches
            // a tap that fires twice or works two controls.
            EXPECT_EQ(opened, *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        }
    }
    std::shared_ptr<RecordingDelegate> delegate;
    WindowPtr window;
    std::shared_ptr<SessionSignInScreen> screen;
    TerminalSession session;
};

// Walks one session from typing to quitting. The alert raised by the tap must appear in the dump,
// vanish after "alert 确定" and satisfy wait-gone. Quitting is reported through the outcome's quit
// flag; the session does not end the process itself.
TEST_F(TerminalSessionTest, RunsCommandsOnTheScreens) {
    ASSERT_TRUE(session.run("type passwordField lock2026").ok);
    EXPECT_EQ(screen->passwordField->text(), "lock2026");
    ASSERT_TRUE(session.run("tap 登录").ok);
    ASSERT_TRUE(session.run("wait-for -t 2 温馨提示").ok);
    EXPECT_NE(session.dump().find("密码错误"), std::string::npos);
    ASSERT_TRUE(session.run("alert 确定").ok);
    EXPECT_EQ(session.dump().find("密码错误"), std::string::npos);
    EXPECT_TRUE(session.run("wait-gone -t 1 温馨提示").ok);
    EXPECT_TRUE(session.run("show").ok);
    EXPECT_TRUE(session.run("quit").quit);
}

// A field that refuses what is typed fails the line with what it refused: a full phone field kept the
// previous account's number in silence, and the sign-in after it signed that account in.
// A tap whose text shows on two controls took the first in silence: it is refused, naming each with the
// ways that reach it alone, which then tap it. One covered by a pop-up is no choice a finger has.
TEST_F(TerminalSessionTest, ATapOfATextOnSeveralControlsIsRefusedNamingTheWaysToEach) {
    auto home = ViewController::create<TwoMoresScreen>();
    window->setRootViewController(NavigationController::create(home));
    session.driver().settle();
    // Refusing ambiguous taps is a setting of the session, and it is turned on here before the
    // table runs. A test that leaves it alone does not check this rule.
    session.refuseAmbiguousTaps = true;
    // The numbers count the controls a finger can reach, which is why "#3" is refused with "only 2
    // controls" although a third button exists under the pop-up. Every way offered in the first
    // case's refusal is then run as a line of its own, so the advice printed is shown to work.
    runTapCases(home->opened, {
        {"tap 更多",
         "",
         {"\"更多\" shows on 2 controls; tap the one meant:",
          "#1 in 开门记录 (tap 更多 in 开门记录, or tap 更多 #1)",
          "#2 in 推送信息 (tap messagesMore, or tap 更多 in 推送信息, or tap 更多 #2)"}},
        {"tap 更多 in 开门记录", "开门记录", {}},
        {"tap 更多 in 推送信息", "推送信息", {}},
        {"tap \"更多\" in \"推送信息\"", "推送信息", {}},
        {"tap 更多 #1", "开门记录", {}},
        {"tap 更多 #2", "推送信息", {}},
        {"tap messagesMore", "推送信息", {}},
        {"tap 更多 #3", "", {"only 2 controls show \"更多\": there is no #3"}},
        {"tap 更多 in 设备", "", {"nothing shows \"设备\" to tell \"更多\" by"}},
    });
}

// In a list a control was named by the text just before it (the newest record's, which changes with every
// opening, or the row above), and a section whose title the list's foot cut off could not be named: each
// is named by its own row, else its section's title, which finds it even out of view, or says the scroll.
TEST_F(TerminalSessionTest, InAListATapIsToldApartByItsOwnRowOrItsSectionsTitle) {
    auto home = ViewController::create<SectionsScreen>();
    window->setRootViewController(NavigationController::create(home));
    session.driver().settle();
    session.refuseAmbiguousTaps = true;
    // The scroll in the middle divides the table. The content is 385 points high, so at its end
    // the list shows 223 to 385: the messages' header, 143 to 198, is gone, while their last row,
    // 242 to 286, and the third section show. The "更多" cases need the first position and the "删除"
    // cases the second. "tap 删除 in 推送信息" still works because the section's title counts even when
    // scrolled out of view.
    runTapCases(home->opened, {
        {"tap 更多", "",
         {"\"更多\" shows on 2 controls; tap the one meant: "
          "#1 in 开门记录 (tap 更多 in 开门记录, or tap 更多 #1); "
          "#2 in 推送信息 (tap 更多 in 推送信息, or tap 更多 #2)"}},
        {"tap 更多 in 推送信息", "推送信息", {}},
        {"tap 更多 in 开门记录", "开门记录", {}},
        {"tap 更多 in 其他", "",
         {"\"其他\", to tell \"更多\" by, is scrolled out of view below: scroll down, or scroll 其他"}},
        {"scroll 门未关", "", {}},
        // The messages' header is now above the list's top, their last row and the third section in view.
        {"tap 删除", "",
         {"\"删除\" shows on 2 controls; tap the one meant: "
          "#1 in 低电量 (tap 删除 in 低电量, or tap 删除 #1); "
          "#2 in 门未关 (tap 删除 in 门未关, or tap 删除 #2)"}},
        {"tap 删除 in 低电量", "删除 低电量", {}},
        {"tap 删除 in 推送信息", "删除 低电量", {}},
        {"tap 删除 in 其他", "删除 门未关", {}},
    });

    auto locks = ViewController::create<LocksInRangeScreen>();
    window->setRootViewController(NavigationController::create(locks));
    session.driver().settle();
    // The rows have neither names nor section titles to tell them apart, so the refusal suggests
    // the whole text of each. The suggestion for the second row is then run, and the selection
    // recorded must be that row and not the first match.
    const auto refused = session.run("tap 已安装");
    EXPECT_EQ(refused.error,
              "\"已安装\" shows on 2 controls; tap the one meant: "
              "#1 (tap 10.1.2.3(已安装), or tap 已安装 #1); #2 (tap 10.1.2.6(已安装), or tap 已安装 #2)");
    ASSERT_TRUE(session.run("tap 10.1.2.6(已安装)").ok);
    EXPECT_EQ(locks->opened, std::vector<std::string>{"10.1.2.6(已安装)"});
}

// Each case sets the field's text, runs one line and compares the text left, the outcome and the
// exact error. Typing adds to what is there, so a full phone field refuses a second number whole.
// The secure case types 24 characters into a field that holds 20: the first 20 stay, and the error
// gives the count of 4 without the characters. A trailing "refused" turns the expectation round,
// unless it stands inside quotes.
TEST_F(TerminalSessionTest, TypingThatTheFieldRefusesFailsTheLineWithWhatItRefused) {
    const struct {
        const char* what;
        const char* before;  // the field's text first
        std::string line;
        std::string after;   // the field's text then
        std::string error;   // empty: carried out
    } cases[] = {
        {"an empty field", "", "type phoneField 13900000001", "13900000001", ""},
        {"a full field", "13900000001", "type phoneField 13900000002", "13900000001",
         "phoneField refused \"13900000002\" (it reads \"13900000001\"; type adds to a field's text: clear "
         "phoneField first to replace it)"},
        {"digits past the limit", "", "type phoneField 1390000000123", "13900000001",
         "phoneField refused \"23\" (it reads \"13900000001\")"},
        {"full-width digits", "", "type phoneField １３９", "", "phoneField refused \"１３９\" (it reads \"\")"},
        // Never the secret in the clear.
        {"a secure field", "", "type passwordField 0123456789abcdefghijKLMN", "0123456789abcdefghij",
         "passwordField refused 4 characters (it holds 20)"},
        // A line may expect the refusal: then it passes on it, and fails when nothing is refused.
        {"a refusal expected", "13900000001", "type phoneField 2 refused", "13900000001", ""},
        {"a refusal expected of a secure field", "", "type passwordField 0123456789abcdefghijK refused",
         "0123456789abcdefghij", ""},
        {"a refusal expected that does not come", "", "type phoneField 139 refused", "139",
         "phoneField took every character typed: nothing was refused"},
        {"a quoted text that ends in the word", "", "type passwordField \"pw refused\"", "pw refused", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The field is chosen by whether its name occurs in the line, so a case for a third field
        // would silently be checked against passwordField. Setting the text first also wipes what
        // the previous case left behind.
        auto field = c.line.find("phoneField") != std::string::npos ? screen->phoneField : screen->passwordField;
        field->setText(c.before);
        const auto outcome = session.run(c.line);
        EXPECT_EQ(field->text(), c.after);
        // An empty expected error means the line must succeed. Checking both the flag and the text
        // catches a line that fails without saying why, as well as one that succeeds yet carries
        // an error.
        EXPECT_EQ(outcome.ok, c.error.empty());
        EXPECT_EQ(outcome.error, c.error);
    }
}

// Refusals with different causes: a text no control shows, a wait that runs out, a text that will
// not go because the screen keeps it, an alert or fingerprint answer with nothing asking for it,
// and a word that is no command. The waits must name the text they waited for, so that a failed
// script line can be understood from its error alone.
TEST_F(TerminalSessionTest, ReportsWhatCannotBeDone) {
    auto missing = session.run("tap 注册");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    auto late = session.run("wait-for -t 1 前门");
    EXPECT_FALSE(late.ok);
    EXPECT_NE(late.error.find("前门"), std::string::npos);
    auto stays = session.run("wait-gone -t 1 登录");
    EXPECT_FALSE(stays.ok);
    EXPECT_NE(stays.error.find("登录"), std::string::npos);
    EXPECT_FALSE(session.run("alert 确定").ok);
    EXPECT_FALSE(session.run("fingerprint pass").ok);
    EXPECT_FALSE(session.run("unlock").ok);
}

TEST_F(TerminalSessionTest, PushLifeCycleAndFingerprint) {
    // The rest of the line after the command is the push's JSON. The payload must reach the
    // delegate with its types intact, so "action" is compared with the number 3 and not with a
    // string.
    ASSERT_TRUE(session.run(R"(push {"action":3,"aps":{"alert":"hi"}})").ok);
    ASSERT_EQ(delegate->payloads.size(), 1u);
    EXPECT_EQ(delegate->payloads[0]["action"], 3);
    ASSERT_TRUE(session.run("background").ok);
    ASSERT_TRUE(session.run("foreground").ok);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"background", "foreground"}));

    auto& reader = platform::FingerprintReader::shared();
    // The optional tells "not answered yet" from "answered no". Comparing an empty optional with
    // false gives unequal, so the check below fails if the command never reached the waiting
    // prompt.
    std::optional<bool> passed;
    reader.evaluate("验证指纹", [&](platform::Status ok) { passed = ok.ok(); });
    ASSERT_TRUE(session.run("fingerprint fail").ok);
    EXPECT_EQ(passed, false);
}

TEST_F(TerminalSessionTest, FingerprintSwitchAndReaderState) {
    struct Step {
        const char* line;
        bool ok;
        bool switchReadsOn;
    };
    // The stored switch and the reader's state together decide what is read. "on" stores it,
    // "locked" makes it read off, and the refused "off" leaves the stored value, so "enrolled"
    // brings it back on. The second "off" is accepted and stored. With "not-enrolled" the "on" is
    // refused, which is why the final "enrolled" still reads off. Each step starts from the state
    // the one before it left.
    const Step steps[] = {
        {"fingerprint on", true, true},
        {"fingerprint locked", true, false},  // no check can run: the switch reads off
        {"fingerprint off", false, false},    // and keeps its stored value
        {"fingerprint enrolled", true, true},
        {"fingerprint off", true, false},
        {"fingerprint not-enrolled", true, false},
        {"fingerprint on", false, false},
        {"fingerprint no-sensor", true, false},
        {"fingerprint enrolled", true, false},
    };
    auto& manager = TouchIDManager::sharedInstance();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(session.run(step.line).ok, step.ok);
        EXPECT_EQ(manager.securityVerifyStatusOpen(), step.switchReadsOn);
    }
    // With the switch on, the check prompts until a finger matches.
    ASSERT_TRUE(session.run("fingerprint on").ok);
    std::optional<bool> passed;
    manager.touchIDSecurityVerify([&](platform::Status ok) { passed = ok.ok(); });
    // EXPECT_FALSE on the optional asks whether it is empty, so this checks that cancelling gave
    // no answer at all, not that it gave a negative one. The check goes on prompting, which is why
    // the next line can still pass it, and once it has passed there is no prompt left for another
    // finger.
    ASSERT_TRUE(session.run("fingerprint cancel").ok);
    EXPECT_FALSE(passed);
    ASSERT_TRUE(session.run("fingerprint pass").ok);
    EXPECT_EQ(passed, true);
    EXPECT_FALSE(session.run("fingerprint pass").ok);
}

// Answers reach two places: the notices, which a take empties, and a queue that gate-answer reads
// from its oldest end. Taking the notices leaves the queue alone. Here the queue holds NO and then
// YES: the first "gate-answer YES" meets the NO, fails and uses it up, and the second meets the
// YES.
TEST_F(TerminalSessionTest, TheGatesAnswersAreTakenOldestFirstAndMustBeTheOnesExpected) {
    using Notices = std::vector<std::string>;
    EXPECT_FALSE(session.run("gate-answer YES").ok) << "no gate asked";
    ASSERT_TRUE(session.run("gate 2").ok);  // signed out
    EXPECT_EQ(session.takeNotices(), Notices{"gate: NO"});
    EXPECT_TRUE(session.takeNotices().empty());
    SaveUserDataHelp::saveUserMessage("tok-1", "token");
    ASSERT_TRUE(session.run("gate 7").ok);
    EXPECT_EQ(session.takeNotices(), Notices{"gate: YES"});
    auto wrong = session.run("gate-answer YES");
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.error.find("NO"), std::string::npos) << wrong.error;
    EXPECT_TRUE(session.run("gate-answer YES").ok);

    // With the switch on the answer waits for the finger; a lock-out while prompting fails closed.
    session.waitForTimeout = 2;
    // With the switch on, "gate 2" succeeds as a line but leaves no notice, since the question is
    // open until the reader settles it. A gate-answer given meanwhile waits up to waitForTimeout,
    // set to 2 above, and then fails without using up the answer that comes later.
    ASSERT_TRUE(session.run("fingerprint on").ok);
    ASSERT_TRUE(session.run("gate 2").ok);
    EXPECT_TRUE(session.takeNotices().empty());
    auto none = session.run("gate-answer YES");
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.error.find("not answered"), std::string::npos) << none.error;
    // The first failed finger does not settle the gate: the reader is then locked, and it is the
    // next failed finger that ends the prompt with NO and the error. That single answer is taken
    // by the first "gate-answer NO", so the second finds nothing to take.
    ASSERT_TRUE(session.run("fingerprint fail").ok);
    ASSERT_TRUE(session.run("fingerprint locked").ok);
    ASSERT_TRUE(session.run("fingerprint fail").ok);
    EXPECT_EQ(session.takeNotices(), Notices{"gate: NO (LAErrorDomain -8)"});
    EXPECT_TRUE(session.run("gate-answer NO").ok);
    EXPECT_FALSE(session.run("gate-answer NO").ok);
}

// A request that fails below the service (the alert says only "网络请求出错啦!") is told with its cause
// once for the requests that met it, by their paths (never a link's query), and the request log's file.
TEST_F(TerminalSessionTest, ARequestThatFailsBelowTheServiceIsToldWithItsCauseAndTheLog) {
    using namespace platform;
    // This session is built before the failing transport is installed and before any request
    // starts, so it is there to watch all four of them.
    TerminalSession watching;
    InProcessTransport::install([](const URLRequest& request, InProcessTransport::Responder responder) {
        if (request.url.find("slow") != std::string::npos)
            responder.fail(url_error::make(url_error::kTimedOut));
        else
            responder.fail(
                url_error::make(url_error::kCannotConnectToHost, "Failed to connect to 127.0.0.1 port 9"));
    });
    int done = 0;
    // Four requests make one notice. The list path fails twice and is named once, the image path
    // is named without its query, and the "slow" one is left out because a time-out brings no
    // cause. The order of the paths in the notice follows the order in which they were first met.
    for (const char* url :
         {"http://127.0.0.1:9/lock/list.do", "http://127.0.0.1:9/common/user/head_image?id=a1b2",
          "http://127.0.0.1:9/lock/list.do", "http://127.0.0.1:9/slow"})
        URLSession::shared().start(URLRequest(url, "POST"), [&](URLResponse) { ++done; });
    ASSERT_TRUE(runUntil([&] { return done == 4; }));
    const auto notices = watching.takeNotices();
    ASSERT_EQ(notices.size(), 1u) << "a time-out has no cause below it";
    // Searching backwards from position 0 and finding the text at 0 is a test that the notice
    // begins with it. The log file's name below the home folder changes from run to run, so the
    // comparison stops at the folder.
    EXPECT_EQ(notices[0].rfind("request failed: Failed to connect to 127.0.0.1 port 9 (/lock/list.do, "
                               "/common/user/head_image); request log: " +
                                   home().string(),
                               0),
              0u)
        << notices[0];
    EXPECT_EQ(notices[0].find("a1b2"), std::string::npos);
    EXPECT_TRUE(watching.takeNotices().empty()) << "told once";
}

// The file named is the one in use when the request failed, where its failure is: the sign-in's new
// file, made before the notices are taken, holds none of it.
TEST_F(TerminalSessionTest, AFailedRequestNamesTheRequestLogFileInUseWhenItFailed) {
    using namespace platform;
    // The same request fails twice with the same cause, which within one log file would be told as
    // a single notice. The second round begins a new log file first, so two notices are expected,
    // each ending in its own file. They are taken only after both failures, so a session that
    // looked up the file at that moment would name the second file twice.
    TerminalSession watching;
    logAndFailEveryRequest(url_error::kCannotConnectToHost, "Failed to connect to 127.0.0.1 port 9");
    auto helper = DDLoggerHelper::shareHelper();
    std::vector<std::filesystem::path> inUse;
    for (int request = 0; request < 2; ++request) {
        if (request > 0) {
            helper->startNewLog();  // as a sign-in does
            runFor(1);
        }
        DDLoggerHelper::logForSuccessWithMainActionMessage("登录", std::to_string(request));
        // The path is read after an entry has been logged and before the request starts, so it is
        // the file in use when the failure comes.
        inUse.push_back(helper->fileLogger()->currentLogFile());
        bool done = false;
        URLSession::shared().start(URLRequest("http://127.0.0.1:9/lock/list.do", "POST"),
                                   [&](URLResponse) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }
    // If both rounds had used one file, the comparison of the notices below would prove nothing,
    // so the test stops here in that case.
    ASSERT_NE(inUse[0], inUse[1]);
    const auto notices = watching.takeNotices();
    ASSERT_EQ(notices.size(), 2u);
    for (int request = 0; request < 2; ++request)
        EXPECT_EQ(notices[request],
                  "request failed: Failed to connect to 127.0.0.1 port 9 (/lock/list.do); request log: " +
                      inUse[request].string());
}

// The file a notice named is there to be read: a sign-in's fresh start of the log removed it (a start-up
// failure's, before the first sign-in). Only the end of a session in force takes it with the rest, as
// it may hold that session's requests.
TEST_F(TerminalSessionTest, TheRequestLogANoticeNamedOutlivesASignInButNotASessionsEnd) {
    using namespace platform;
    TerminalSession watching;
    logAndFailEveryRequest(url_error::kCannotFindHost, "Could not resolve host: lockservice.invalid");
    auto helper = DDLoggerHelper::shareHelper();
    DDLoggerHelper::logForSuccessWithMainActionMessage("启动", "");
    bool done = false;
    URLSession::shared().start(URLRequest("https://lockservice.invalid/app/version.do", "POST"),
                               [&](URLResponse) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    const auto notices = watching.takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    const std::string marker = "; request log: ";
    // The path is the last part of the notice, so everything after the marker is taken as the
    // file's name. The check that it is a regular file also guards the rest of the test: a wrongly
    // cut path would not exist, and the final check that the file is gone would then pass for the
    // wrong reason.
    const std::filesystem::path named = notices[0].substr(notices[0].find(marker) + marker.size());
    ASSERT_TRUE(std::filesystem::is_regular_file(named)) << notices[0];

    // Two sign-ins in a row, because a file that survives the first fresh start could still be
    // cleared by the second. An entry is logged after each, so that the log is really in use again
    // and the current file can be compared with the one named.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TokenVaild::signInBegins();
        runFor(1);
        DDLoggerHelper::logForSuccessWithMainActionMessage("登录", std::to_string(attempt));
        EXPECT_NE(helper->fileLogger()->currentLogFile(), named);
        EXPECT_TRUE(std::filesystem::is_regular_file(named)) << "attempt " << attempt;
    }
    // A token is stored first so that there is a session in force to end; the sign-ins above began
    // without one and left the file alone. The logger is then waited for before the disk is looked
    // at, so that work it still has under way cannot decide the result.
    SaveUserDataHelp::saveUserMessage("tok-1", "token");
    TokenVaild::defaultTokenVaildHelper()->endSession();
    helper->fileLogger()->waitForWrites();
    EXPECT_FALSE(std::filesystem::exists(named));
}

// Records the composer's outcomes and closes it, as a screen does.
class ComposerOwner : public platform::MessageComposeViewControllerDelegate {
  public:
    std::vector<platform::MessageComposeResult> results;
    void messageComposeViewController(platform::MessageComposeViewController& composer,
                                      platform::MessageComposeResult result) override {
        results.push_back(result);
        composer.dismiss(true);
    }
};

// Each round opens a new composer, answers it with one line and expects the delegate to have been
// told that result. The composer goes because ComposerOwner dismisses it on being told, so the
// check that nothing is presented also shows the delegate ran. Before the first round and after
// the last, the command has no composer to answer and must fail.
TEST_F(TerminalSessionTest, SmsFinishesTheOpenComposer) {
    using platform::MessageComposeResult;
    EXPECT_FALSE(session.run("sms sent").ok);
    auto owner = std::make_shared<ComposerOwner>();
    for (const auto& [line, result] : {std::pair{"sms sent", MessageComposeResult::Sent},
                                       std::pair{"sms failed", MessageComposeResult::Failed},
                                       std::pair{"sms cancelled", MessageComposeResult::Cancelled}}) {
        auto composer = platform::MessageComposeViewController::create();
        composer->messageComposeDelegate = owner;
        screen->present(composer, true);
        session.driver().settle();
        ASSERT_TRUE(session.run(line).ok) << line;
        EXPECT_EQ(owner->results.back(), result);
        EXPECT_FALSE(screen->presentedViewController()) << line;
    }
    EXPECT_EQ(owner->results.size(), 3u);
    EXPECT_FALSE(session.run("sms cancelled").ok);
}

// An alert over the composer takes the touch its buttons would: the answer waits for the alert.
TEST_F(TerminalSessionTest, SmsWaitsForAnAlertOverTheComposer) {
    auto owner = std::make_shared<ComposerOwner>();
    auto composer = platform::MessageComposeViewController::create();
    composer->messageComposeDelegate = owner;
    screen->present(composer, true);
    session.driver().settle();
    auto alert = AlertController::create("温馨提示", "登录失效");
    alert->addAction(AlertAction::make("确定"));
    // The alert is presented from the composer's own top controller, so it lies above the composer
    // and not beneath it on the sign-in screen. The refused line must leave the delegate untold;
    // once the alert is closed, the very same line goes through.
    composer->topViewController()->present(alert, true);
    session.driver().settle();
    auto covered = session.run("sms sent");
    EXPECT_FALSE(covered.ok);
    EXPECT_NE(covered.error.find("covered"), std::string::npos) << covered.error;
    EXPECT_TRUE(owner->results.empty());
    ASSERT_TRUE(session.run("alert 确定").ok);
    ASSERT_TRUE(session.run("sms sent").ok);
    EXPECT_EQ(owner->results,
              std::vector<platform::MessageComposeResult>{platform::MessageComposeResult::Sent});
}

// Records the picker's picks and closes it, as a screen does.
class PickerOwner : public platform::ImagePickerControllerDelegate {
  public:
    std::vector<ImagePtr> picks;
    int cancels = 0;
    void imagePickerControllerDidFinishPicking(platform::ImagePickerController& picker,
                                               const platform::ImagePickerMedia& media) override {
        picks.push_back(media.originalImage);
        picker.dismiss(true);
    }
    void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override {
        ++cancels;
        picker.dismiss(true);
    }
};

TEST_F(TerminalSessionTest, PhotoAnswersTheOpenPickerWithAFileFromTheScriptsFolder) {
    EXPECT_FALSE(session.run("photo cancel").ok);
    session.scriptFolder = platform::Paths::home();
    // The bitmap is 4 wide and 2 high at four bytes a pixel, hence 4 x 2 x 4 = 32 bytes. The
    // stream is a temporary, destroyed at the end of this statement, so the file is closed and
    // complete before a command reads it. It lies in the folder set as scriptFolder, where the
    // bare name "face.jpg" is looked up.
    std::ofstream(platform::Paths::home() / "face.jpg", std::ios::binary)
        << Image::fromBitmap(Bitmap{4, 2, std::vector<std::uint8_t>(32, 90)})->jpegData(1.0);
    auto owner = std::make_shared<PickerOwner>();
    auto open = [&] {
        auto picker = platform::ImagePickerController::create();
        picker->delegate = owner;
        screen->present(picker, true);
        session.driver().settle();
    };
    open();
    // A file that cannot be found fails the line but leaves the picker open, so the next line can
    // still answer it without opening another.
    const auto missing = session.run("photo nothing.jpg");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("nothing.jpg"), std::string::npos) << missing.error;
    ASSERT_TRUE(session.run("photo face.jpg right").ok);
    ASSERT_EQ(owner->picks.size(), 1u);
    // "right" turns the picture a quarter, so the 4 by 2 file arrives as 2 wide and 4 high. An
    // image with equal sides would not show whether the turn took place.
    EXPECT_EQ(owner->picks[0]->size(), (Size{2, 4}));
    EXPECT_FALSE(screen->presentedViewController());
    open();
    ASSERT_TRUE(session.run("photo cancel").ok);
    EXPECT_EQ(owner->cancels, 1);
    EXPECT_FALSE(session.run("photo face.jpg").ok) << "no picker is open";
}

TEST_F(TerminalSessionTest, SimPutsACardOnTheReaderOfTheLockAtTheAddress) {
    locksim::LockState state;
    state.address = 0x0A010203;
    auto lock = locksim::SimulatedLock::create(state);
    auto other = locksim::SimulatedLock::create();
    auto radio = platform::bt::SimulatedRadio::shared();
    // The lock not meant is added first, so a command that merely took the first lock on the radio
    // would put the card on the wrong reader and fail the test. The radio is a shared instance, so
    // both locks are taken off it again at the end.
    radio->add(other);
    radio->add(lock);
    ASSERT_TRUE(session.run("sim 10.1.2.3 card 305419896").ok);
    EXPECT_EQ(lock->engine().cardOnReader(), 305419896u);
    EXPECT_FALSE(other->engine().cardOnReader());
    const auto missing = session.run("sim 10.1.2.9 card 1");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "no simulated lock or gateway is at 10.1.2.9");
    radio->remove(lock);
    radio->remove(other);
}

// The switches reach the lock at the address and no other; an unknown address changes nothing.
TEST_F(TerminalSessionTest, SimSwitchesActOnTheLockAtTheAddress) {
    locksim::LockState state;
    state.address = 0x0A010203;
    // A fresh card is left pending on purpose. "card 7" followed by "card none" must both empty
    // the reader and clear this setting, and the two checks after the loop look at one effect
    // each.
    state.freshCardAfter = 6;
    auto lock = locksim::SimulatedLock::create(state);
    auto other = locksim::SimulatedLock::create();
    auto radio = platform::bt::SimulatedRadio::shared();
    radio->add(other);
    radio->add(lock);
    for (const char* line :
         {"sim 10.1.2.3 card 7", "sim 10.1.2.3 card none", "sim 10.1.2.3 away", "sim 10.1.2.3 clock -600",
          "sim 10.1.2.3 wifi never", "sim 10.1.2.3 drop 0x6011", "sim 10.1.2.3 mute 0x6012", "sim 10.1.2.3 answer 0x6014 0x8003"})
        ASSERT_TRUE(session.run(line).ok) << line;
    auto& engine = lock->engine();
    EXPECT_FALSE(engine.cardOnReader());
    EXPECT_FALSE(engine.state().freshCardAfter);
    EXPECT_FALSE(radio->inRange(*lock));
    EXPECT_EQ(engine.state().clockOffset, -600);
    EXPECT_TRUE(engine.state().wifiJoinFails);
    // The three request faults go to separate knobs: "drop" cuts the link on a code, "mute"
    // withholds the next reply to one, and "answer" replaces the next reply with the code given.
    // "answer 0x6014 0x8003" names no data, so the stored reply has an empty body.
    EXPECT_EQ(engine.faults().cutLinkOn, std::set<std::uint16_t>{0x6011});
    EXPECT_EQ(engine.faults().muteNext, std::set<std::uint16_t>{0x6012});
    EXPECT_EQ(engine.faults().answerOnNext,
              (std::map<std::uint16_t, locksim::LockReply>{{0x6014, {0x8003, {}}}}));
    ASSERT_TRUE(session.run("sim 10.1.2.3 near").ok);
    EXPECT_TRUE(radio->inRange(*lock));
    EXPECT_FALSE(other->engine().state().wifiJoinFails);
    ASSERT_TRUE(session.run("sim 10.1.2.3 wifi joins").ok);
    EXPECT_FALSE(engine.state().wifiJoinFails);
    EXPECT_FALSE(session.run("sim 10.1.2.9 wifi never").ok);
    EXPECT_TRUE(other->engine().faults().cutLinkOn.empty());
    EXPECT_EQ(other->engine().state().clockOffset, 0);
    EXPECT_FALSE(session.run("sim 10.1.2.9 clock 5").ok);
    // A code the lock takes no request of is refused, and no knob is set for it.
    for (const char* line : {"sim 10.1.2.3 drop 0x1234", "sim 10.1.2.3 answer 0x2004 1"}) {
        const auto refused = session.run(line);
        EXPECT_FALSE(refused.ok) << line;
        EXPECT_NE(refused.error.find("takes no request"), std::string::npos) << refused.error;
    }
    // The knobs still hold exactly what the accepted lines set earlier: the refused ones neither
    // added their own code nor cleared what was armed.
    EXPECT_EQ(engine.faults().cutLinkOn, std::set<std::uint16_t>{0x6011});
    EXPECT_EQ(engine.faults().answerOnNext, (std::map<std::uint16_t, locksim::LockReply>{{0x6014, {0x8003, {}}}}));
    radio->remove(lock);
    radio->remove(other);
}

// The link's faults reach the lock at the address (its radio front or its engine); a lock that runs no
// key exchange refuses to fail one, and a refused line changes nothing.
TEST_F(TerminalSessionTest, LinkFaultsActOnTheLockAtTheAddress) {
    locksim::LockState state;
    state.address = 0x0A010203;
    state.lockType = 16;
    auto lock = locksim::SimulatedLock::create(state);
    state.address = 0x0A010205;
    state.lockType = 1;
    auto bare = locksim::SimulatedLock::create(state);
    auto radio = platform::bt::SimulatedRadio::shared();
    radio->add(lock);
    radio->add(bare);
    for (const char* line : {"sim 10.1.2.3 fail 103", "sim 10.1.2.3 fail 106", "sim 10.1.2.3 fail exchange",
                             "sim 10.1.2.3 answer 0x6001 0x8002 5a5a", "sim 10.1.2.3 garble 0x6004 wrong",
                             "sim 10.1.2.3 garble 0x6015 short", "sim 10.1.2.3 garble 0x6005 broken"})
        ASSERT_TRUE(session.run(line).ok) << line;
    auto& faults = lock->engine().faults();
    // "fail 103" spoils as many links as the application's own kSetUpLinks says, so the
    // expectation is tied to that constant and follows it if it changes. "fail 106" ends just one
    // link. Both are kept by the simulated lock itself, while the knobs read through faults belong
    // to its engine.
    EXPECT_EQ(lock->faults.failDiscoveryOnNextLinks, BleCoreService::kSetUpLinks);
    EXPECT_EQ(lock->faults.endNextLinksAtFirstEvent, 1);
    EXPECT_TRUE(faults.degeneratePrimeNext);
    EXPECT_EQ(faults.answerOnNext,
              (std::map<std::uint16_t, locksim::LockReply>{{0x6001, {0x8002, {0x5A, 0x5A}}}}));
    using locksim::Garble;
    // The last word of each garble line picks the kind of damage: "wrong" a wrong code, "short" a
    // shortened reply, "broken" a broken one. Three codes are armed together, which shows that a
    // later line adds to the map and does not replace the earlier entry.
    EXPECT_EQ(faults.garbleNext,
              (std::map<std::uint16_t, Garble>{
                  {0x6004, Garble::WrongCode}, {0x6015, Garble::Short}, {0x6005, Garble::Broken}}));

    // Three refusals for three reasons: a lock that cannot do it, an address with no lock, and a
    // code that lock takes no request of. The checks after the loop then show that the second
    // lock's knobs are still unset.
    for (const auto& [line, why] : {std::pair{"sim 10.1.2.5 fail exchange", "runs no key exchange"},
                                    std::pair{"sim 10.1.2.9 fail 106", "no simulated lock"},
                                    std::pair{"sim 10.1.2.5 garble 0x2004 wrong", "takes no request"}}) {
        const auto refused = session.run(line);
        EXPECT_FALSE(refused.ok) << line;
        EXPECT_NE(refused.error.find(why), std::string::npos) << refused.error;
    }
    EXPECT_FALSE(bare->engine().faults().degeneratePrimeNext);
    EXPECT_TRUE(bare->engine().faults().garbleNext.empty());
    EXPECT_EQ(bare->faults.endNextLinksAtFirstEvent, 0);
    radio->remove(lock);
    radio->remove(bare);
}

TEST_F(TerminalSessionTest, BluetoothSetsTheAdapterStateAndServiceNeedsTheDemo) {
    auto radio = platform::bt::SimulatedRadio::shared();
    using platform::bt::ManagerState;
    // "bluetooth on" comes last so that the adapter is left powered on, which the step with
    // "silent" below then expects to find unchanged. Saying "on" again there changes no state, yet
    // it must lift the silence.
    for (const auto& [line, state] : {std::pair{"bluetooth off", ManagerState::PoweredOff},
                                      std::pair{"bluetooth resetting", ManagerState::Resetting},
                                      std::pair{"bluetooth unknown", ManagerState::Unknown},
                                      std::pair{"bluetooth unsupported", ManagerState::Unsupported},
                                      std::pair{"bluetooth unauthorized", ManagerState::Unauthorized},
                                      std::pair{"bluetooth on", ManagerState::PoweredOn}}) {
        ASSERT_TRUE(session.run(line).ok) << line;
        EXPECT_EQ(radio->adapterState(), state) << line;
    }
    // Silent: the next centrals hear nothing until a state is set, the one it holds too.
    ASSERT_TRUE(session.run("bluetooth silent").ok);
    EXPECT_TRUE(radio->withholdsFirstStateReports());
    EXPECT_EQ(radio->adapterState(), ManagerState::PoweredOn);
    ASSERT_TRUE(session.run("bluetooth on").ok);
    EXPECT_FALSE(radio->withholdsFirstStateReports());
    // No demo has been attached to this session, so a service command has nothing to act on, and
    // the refusal must point to the option that provides one.
    const auto refused = session.run("service down");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("--demo"), std::string::npos);
}

// The phone's clock moves what the application reads as the date; the loop's clock, which its timers
// and the peers keep, stays.
TEST_F(TerminalSessionTest, ClockSetsThePhonesClockAndNotTheLoops) {
    auto& loop = platform::RunLoop::main();
    // Each value is an offset from the loop's clock and does not add to the one before: after
    // 7300, "clock -300" gives 300 seconds behind and not 7000 ahead.
    for (const auto& [line, seconds] : {std::pair{"clock 7300", 7300}, std::pair{"clock -300", -300}}) {
        ASSERT_TRUE(session.run(line).ok) << line;
        EXPECT_EQ(platform::phone_clock::now() - loop.now(), seconds * platform::kMicrosPerSecond) << line;
    }
    bool fired = false;
    // The phone's clock stands 300 seconds back at this point. The timer still fires 15 seconds on
    // by the loop's clock, after 14.9 and then 0.1, which shows that moving the phone's date
    // neither delays nor hastens it.
    loop.postAfter(15, [&] { fired = true; });
    loop.runFor(14.9);
    EXPECT_FALSE(fired);
    loop.runFor(0.1);
    EXPECT_TRUE(fired);
    // A fraction is refused, and the offset must still be the -300 set before, so a line that
    // fails to parse does not fall back to zero.
    EXPECT_FALSE(session.run("clock 1.5").ok);
    EXPECT_EQ(platform::phone_clock::offset(), -300 * platform::kMicrosPerSecond);
    ASSERT_TRUE(session.run("clock 0").ok);
    EXPECT_EQ(platform::phone_clock::now(), loop.now());
}

TEST_F(TerminalSessionTest, NetworkTakesThePhonesNetworkAwayAndGivesItBack) {
    ASSERT_TRUE(session.run("network off").ok);
    EXPECT_TRUE(platform::Reachability::forcedOff());
    EXPECT_FALSE(platform::Reachability::isReachable("127.0.0.1"));
    ASSERT_TRUE(session.run("network on").ok);
    EXPECT_FALSE(platform::Reachability::forcedOff());
    EXPECT_TRUE(platform::Reachability::isReachable("127.0.0.1"));
}

TEST_F(TerminalSessionTest, TheServiceMishapsRefuseAPathWithoutARouteAndSetNothing) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    // Service commands act on the demo this points to, so it is started first and attached before
    // any such line runs. The checks go straight to the demo's service object, to see what the
    // line set there.
    session.demo = &demo;
    auto& service = *demo.service();
    using Mishap = lockservice::LockService::Mishap;
    for (const char* line :
         {"service hang lock/nothing.do", "service garble lock/nothing.do", "service short lock/nothing.do"}) {
        const auto refused = session.run(line);
        EXPECT_FALSE(refused.ok) << line;
        EXPECT_NE(refused.error.find("no route \"lock/nothing.do\""), std::string::npos) << refused.error;
    }
    EXPECT_FALSE(service.takeNextMishap("lock/nothing.do"));
    for (const auto& [line, mishap] : {std::pair{"service hang lock/list.do", Mishap::Hang},
                                       std::pair{"service garble lock/list.do", Mishap::Garble}}) {
        ASSERT_TRUE(session.run(line).ok) << line;
        // Taking a mishap uses it up, so this first call returns what the line armed and the
        // second must return nothing. The same call was made above for the unknown path, to show
        // that a refused line armed nothing.
        EXPECT_EQ(service.takeNextMishap("lock/list.do"), mishap) << line;
        EXPECT_FALSE(service.takeNextMishap("lock/list.do")) << line << ": the next request only";
    }
    EXPECT_FALSE(service.nextShortPageWaits("lock/nothing.do"));
    ASSERT_TRUE(session.run("service short lock/list.do 2").ok);
    EXPECT_TRUE(service.nextShortPageWaits("lock/list.do"));
    EXPECT_FALSE(service.takeNextMishap("lock/list.do")) << "the route runs";
}

// A one-time knob says when it is set and, once, when it has acted; one set again before it acted is
// one knob. `service paths` lists what refuse, hang and garble take.
TEST_F(TerminalSessionTest, OneTimeKnobsSayWhenArmedAndWhenFired) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    session.demo = &demo;
    auto& service = *demo.service();
    using Notices = std::vector<std::string>;
    // The same knob is set twice before it acts, which gives two "armed" notices but a single
    // "fired" one. The "armed" text is the command as understood: the refusal's message is dropped
    // after its code, and "service short" without a count shows the 5 it falls back to.
    ASSERT_TRUE(session.run("service hang lock/list.do").ok);
    ASSERT_TRUE(session.run("service hang lock/list.do").ok);
    ASSERT_TRUE(session.run("service refuse lock/list.do KX3016 已绑定").ok);
    ASSERT_TRUE(session.run("service short node/list.do").ok);
    EXPECT_EQ(session.takeNotices(),
              (Notices{"armed: service hang lock/list.do", "armed: service hang lock/list.do",
                       "armed: service refuse lock/list.do KX3016", "armed: service short node/list.do 5"}));
    EXPECT_TRUE(session.takeNotices().empty()) << "nothing has acted";
    // Taking the mishap directly does what an arriving request would do, without one being sent.
    // The hang had to go first: the refusal on the same path is still armed and fires with the
    // call that follows.
    ASSERT_TRUE(service.takeNextMishap("lock/list.do"));
    EXPECT_EQ(session.takeNotices(), Notices{"fired: service hang lock/list.do"});
    EXPECT_TRUE(session.takeNotices().empty()) << "said once";
    service.call("lock/list.do", {});
    EXPECT_EQ(session.takeNotices(), Notices{"fired: service refuse lock/list.do KX3016"});
    service.call("node/list.do", *service.otherPhone("13800138000"));
    EXPECT_EQ(session.takeNotices(), Notices{"fired: service short node/list.do 5"});

    auto lock = demo.lock();  // 10.1.2.3
    ASSERT_TRUE(lock);
    ASSERT_TRUE(session.run("sim 10.1.2.3 drop 0x6011").ok);
    ASSERT_TRUE(session.run("sim 10.1.2.3 clock 5").ok);  // lasting: nothing to watch
    EXPECT_EQ(session.takeNotices(), Notices{"armed: sim 10.1.2.3 drop 0x6011"});
    // The session tells that a knob has fired from its being gone, so emptying the set here has
    // the same effect as a link really cut on that code. The lasting clock setting, made at the
    // same time, gives neither an "armed" nor a "fired" notice.
    lock->engine().faults().cutLinkOn.clear();
    EXPECT_EQ(session.takeNotices(), Notices{"fired: sim 10.1.2.3 drop 0x6011"});

    ASSERT_TRUE(session.run("service paths").ok);
    const auto paths = session.takeNotices();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], "the service's paths (" + std::to_string(service.routePaths().size()) + "):");
    std::string listed;
    // The first notice is the heading with the number of routes, and the rest are lines of paths
    // wrapped at 100 bytes. They are joined before the search so that it does not matter on which
    // line a path landed, and the space in front keeps a path from being found as the tail of a
    // longer one.
    for (std::size_t i = 1; i < paths.size(); ++i) {
        EXPECT_LE(paths[i].size(), 100u);
        listed += paths[i];
    }
    for (const auto& path : service.routePaths())
        EXPECT_NE(listed.find(" " + path), std::string::npos) << path;
    const auto refused = session.run("service hang lock/nothing.do");
    EXPECT_NE(refused.error.find("service paths"), std::string::npos) << refused.error;
}

// Another phone of the account the phone's session holds acts on the demo's service and its answer
// prints; a time given as now+N is the service's clock moved; without a session nothing is sent.
TEST_F(TerminalSessionTest, AnotherPhoneOfTheSignedInAccountActsOnTheService) {
    DemoEnvironment demo;
    ASSERT_TRUE(demo.start()) << demo.error();
    session.demo = &demo;
    auto& service = *demo.service();
    // The line edits one member's permission, with both times given relative to the service's
    // clock. "now" and "now+1d" must come out exactly a day apart, which is checked below in
    // milliseconds: 24 x 3600 x 1000 = 86,400,000.
    const auto line =
        std::string("service other-phone lock/auth_edit.do lock_id=3 rcv_id=11 remark_user_name=张总") +
        " auth_time_start=now auth_time_end=now+1d";
    const auto refused = session.run(line);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("sign in"), std::string::npos) << refused.error;
    EXPECT_FALSE(session.run("service other-phone lock/nothing.do a=1").ok);
    // Once a sign-in is stored, the same line that was refused above goes through, so it was the
    // lack of a session and not the line's wording that stopped it.
    testing_support::storeSignIn(service, "13800138000", "1", "lock2026");
    ASSERT_TRUE(session.run(line).ok);
    EXPECT_EQ(session.takeNotices(), std::vector<std::string>{"other phone: KX0000 成功"});
    // The change is read back through the service's own member list, not from the command's
    // notice, so it shows that the edit was stored and not merely answered with success.
    const auto members =
        service.call("lock/auth_user.do",
                     testing_support::signedIn(service, "13800138000", {{"lock_id", "3"}}, "lock2026"));
    bool found = false;
    for (const auto& member : members["data"]) {
        if (member.value("user_id", "") != "11") continue;
        found = true;
        EXPECT_EQ(member.value("remark_user_name", ""), "张总");
        // A time may come back as a JSON string or as a number, and both are read as whole
        // milliseconds. The type must be asked first, since get throws when the value is of the
        // other type.
        const auto millis = [&](const char* key) {
            const auto& value = member.at(key);
            return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<long long>();
        };
        EXPECT_EQ(millis("auth_time_end") - millis("auth_time_start"), 24 * 3600 * 1000);
    }
    EXPECT_TRUE(found);
    // A refusal prints as the service gave it.
    ASSERT_TRUE(session.run("service other-phone lock/auth_edit.do lock_id=3").ok);
    // The line succeeds although the service said no: it was sent, and the answer it got is
    // printed as a notice. A line fails when nothing could be sent, as without a session.
    EXPECT_EQ(session.takeNotices(), std::vector<std::string>{"other phone: AU0001 参数错误"});
}

// The two switches are independent: with the camera taken away, the photo library and text
// messages must still be there. Both are given back at the end, and the last checks show that
// "present" undoes "none".
TEST_F(TerminalSessionTest, PhoneTakesTheCameraAndTextMessagesAwayAndBack) {
    using platform::ImagePickerController;
    using platform::ImagePickerSourceType;
    using platform::MessageComposeViewController;
    ASSERT_TRUE(session.run("phone camera none").ok);
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(MessageComposeViewController::canSendText());
    ASSERT_TRUE(session.run("phone sms none").ok);
    EXPECT_FALSE(MessageComposeViewController::canSendText());
    ASSERT_TRUE(session.run("phone camera present").ok);
    ASSERT_TRUE(session.run("phone sms present").ok);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(MessageComposeViewController::canSendText());
}

// A screen whose maker reads its options as the real makers do (a wrong type throws).
class RecordsScreen : public ViewController {
  public:
    explicit RecordsScreen(std::string title) { setTitle(std::move(title)); }
    std::string className() const override { return "RecordsScreen"; }
};

// Without a "title" in the options the screen is called "记录". With one of another type, such as
// the number 7, value throws; a later test relies on that to see the exception turned into a
// refused line.
void registerRecordsScreen() {
    ScreenMakers::registerMaker("RecordsScreen", [](const nlohmann::json& options) {
        return ViewController::create<RecordsScreen>(options.value("title", std::string("记录")));
    });
}

TEST_F(TerminalSessionTest, OpenPushesAScreenMadeByNameWithItsOptions) {
    // A name no feature builds, so that its stand-in stays.
    ScreenMakers::registerStandIn("StandInSampleViewController", [](const nlohmann::json& options) {
        return ViewController::create<StandInViewController>("StandInSampleViewController", "样例设置",
                                                             options);
    });
    registerRecordsScreen();
    // The stack's size is checked after each line: one sign-in screen, then 2, then 3. So "open"
    // pushes on top of what is there and does not replace it.
    auto nav = screen->navigationController();
    ASSERT_TRUE(session.run(R"(open RecordsScreen {"title":"开门记录"})").ok);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->className(), "RecordsScreen");
    EXPECT_EQ(nav->topViewController()->title(), "开门记录");

    // A stand-in answers to the name it stands in for.
    ASSERT_TRUE(session.run(R"(open StandInSampleViewController {"isFromFirstUsedLocker":true})").ok);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->topViewController()->className(), "StandInSampleViewController");
    EXPECT_NE(session.dump().find("样例设置"), std::string::npos) << session.dump();
}

TEST_F(TerminalSessionTest, OpenDrawerEntersTheDrawerLayoutAndSwipesMoveIt) {
    // At this point nothing is registered that could build the drawer's parts, so the line must be
    // refused. The same line succeeds further down, after makers for both names have been
    // registered.
    auto refused = session.run("open drawer");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("cannot build the drawer"), std::string::npos) << refused.error;

    for (const char* name : {"MainViewController", "CustomDrawerToggleVC"})
        ScreenMakers::registerMaker(name, [name](const nlohmann::json& options) {
            return ViewController::create<StandInViewController>(name, name, options);
        });
    auto nav = NavigationController::create(ViewController::create<BaseViewController>());
    window->setRootViewController(nav);
    session.driver().settle();
    ASSERT_TRUE(session.run("open drawer").ok);
    auto drawer = std::dynamic_pointer_cast<DrawerController>(nav->topViewController());
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The drawer follows the finger: a swipe to the right uncovers the left side, and a swipe to
    // the left closes it again without opening the right one. Each swipe starts from where the
    // last one left the drawer.
    ASSERT_TRUE(session.run("swipe right").ok);
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
    ASSERT_TRUE(session.run("swipe left").ok);
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    EXPECT_FALSE(session.run("swipe right 没有这个").ok);
}

TEST_F(TerminalSessionTest, OpenPresentsOverAScreenWithoutNavigation) {
    registerRecordsScreen();
    auto bare = ViewController::create();
    // The root stands alone with no navigation controller, so there is nothing to push onto and
    // the new screen is presented. The second "open" starts from the presented screen, which gives
    // a chain of two and not a replacement.
    window->setRootViewController(bare);
    session.driver().settle();
    ASSERT_TRUE(session.run("open RecordsScreen").ok);
    ASSERT_TRUE(bare->presentedViewController());
    EXPECT_EQ(bare->presentedViewController()->title(), "记录");
    // The visible screen is the presented one now: it has no navigation either and presents.
    ASSERT_TRUE(session.run("open RecordsScreen").ok);
    EXPECT_TRUE(bare->presentedViewController()->presentedViewController());
}

TEST_F(TerminalSessionTest, OpenFailsTheLineWithoutAScreenToShow) {
    registerRecordsScreen();
    struct Refusal {
        const char* line;
        const char* says;
    };
    // The line can fail at three stages: the name is looked up, the options are parsed, and the
    // maker reads them. The last case passes the first two and fails inside the maker, whose
    // exception must end as an error naming the screen.
    const Refusal refusals[] = {
        {"open NoSuchViewController", "no screen is registered as \"NoSuchViewController\""},
        {"open RecordsScreen {\"title\":", "JSON object"},
        {R"(open RecordsScreen {"title":7})", "the options do not suit RecordsScreen"},
    };
    for (const auto& r : refusals) {
        auto outcome = session.run(r.line);
        EXPECT_FALSE(outcome.ok) << r.line;
        EXPECT_NE(outcome.error.find(r.says), std::string::npos) << r.line << ": " << outcome.error;
    }
    // Nor while an alert waits for an answer; the screen is not even made.
    int made = 0;
    ScreenMakers::registerMaker("CountedScreen", [&made](const nlohmann::json&) {
        ++made;
        return ViewController::create();
    });
    // The sign-in button raises the alert that blocks the next line. The counter then shows that
    // the refusal comes before the maker is called, and the stack still holds just its root.
    ASSERT_TRUE(session.run("tap 登录").ok);
    auto covered = session.run("open CountedScreen");
    EXPECT_FALSE(covered.ok);
    EXPECT_NE(covered.error.find("alert"), std::string::npos) << covered.error;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);
}

TEST_F(TerminalSessionTest, ScrollsTheListThatHoldsARowUntilItShows) {
    auto list = ViewController::create<ListScreen>();
    screen->navigationController()->push(list, false);
    session.driver().settle();
    ASSERT_TRUE(session.run("scroll 行 30").ok);
    // Finding the text is not enough, as a row cut by the list's edge is found too. The cell
    // around the label is therefore compared with the table's frame at both its top and its
    // bottom.
    auto row = session.driver().find("行 30");
    ASSERT_TRUE(row);
    // The whole row, not a sliver of it at the edge.
    const Rect shown = list->table->frameInWindow();
    EXPECT_GE(ancestorOf<TableViewCell>(row)->frameInWindow().minY(), shown.minY());
    EXPECT_LE(ancestorOf<TableViewCell>(row)->frameInWindow().maxY(), shown.maxY());
    EXPECT_FALSE(session.driver().exists("行 0"));

    // Back to the top and down again, a page at a time, until the end.
    ASSERT_TRUE(session.run("scroll 行 0").ok);
    // At the very top the offset is minus the top inset, not zero, because the content then begins
    // below the inset. From there "scroll up" has nowhere to go and must fail.
    EXPECT_DOUBLE_EQ(list->table->contentOffset().y, -list->table->contentInset.top);
    EXPECT_FALSE(session.run("scroll up").ok);
    // The loop ends when "scroll down" is refused at the end of the list; the bound of ten keeps a
    // scroll that always reports success from looping forever. More than two steps are expected,
    // since 40 rows of 44 points come to 1760 and one scroll moves by a page.
    int pages = 0;
    while (session.run("scroll down").ok) ASSERT_LT(++pages, 10);
    EXPECT_TRUE(session.driver().exists("行 39"));
    EXPECT_GT(pages, 2);
    ASSERT_TRUE(session.run("scroll up").ok);
    EXPECT_FALSE(session.driver().exists("行 39"));

    // A text no row holds: the list stays where it was.
    const double before = list->table->contentOffset().y;
    // The row does not exist, so looking for it may move the list before the search gives up. The
    // offset is compared with the one noted above, so a failed line must put the list back.
    auto missing = session.run("scroll 行 99");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("行 99"), std::string::npos);
    EXPECT_DOUBLE_EQ(list->table->contentOffset().y, before);
}

// A finger that drags a list to its end sets its load-more footer off: the driver is told of that
// control as of one it worked, once each time it sets it off.
TEST_F(TerminalSessionTest, AScrollToTheListsEndWorksItsFooter) {
    auto list = ViewController::create<ListScreen>();
    screen->navigationController()->push(list, false);
    session.driver().settle();
    int loads = 0;
    auto footer = RefreshAutoFooter::create([&] { ++loads; });
    list->table->addRefreshControl(footer);
    std::vector<ViewPtr> worked;
    // The driver calls this hook with the control it worked, and the test collects them. At the
    // end the footer must be among them exactly once, matching the single load it started; scrolls
    // that stop short of the end must not list it.
    session.driver().operated = [&](const ViewPtr& view, std::optional<Point>) { worked.push_back(view); };
    while (session.run("scroll down").ok) ASSERT_LT(loads, 10);
    ASSERT_EQ(loads, 1);
    EXPECT_EQ(std::count(worked.begin(), worked.end(), footer), 1) << worked.size() << " views worked";
}

// A scroll moves a list exactly when its marker says that way holds something to show: a header
// scrolled away above the rows (not while its text shows), rows below the fold; a list that takes no
// scroll marks nothing and moves not.
TEST_F(TerminalSessionTest, AScrollMovesTheListExactlyWhenItsMarkerSaysThereIsMoreThatWay) {
    auto list = ViewController::create<ListScreen>();
    screen->navigationController()->push(list, false);
    session.driver().settle();
    auto header = View::create({0, 0, 320, 60});
    header->add<Label>({15, 20, 290, 20})->setText("添加家庭成员");
    list->table->setTableHeaderView(header);
    list->table->reloadData();
    list->table->layoutIfNeeded();
    // The furthest offset the list can rest at: the height of its content, header included, less
    // the height of the table. There nothing more lies below, so "scroll down" must fail and its
    // marker be gone.
    const double end = list->table->contentSize().height - list->table->bounds().height();
    const struct {
        double offset;
        // The header is 60 high with its text from 20 to 40. At offset 30 half of it is gone but
        // part of the text still shows, so nothing counts as hidden above; at 60 it has left
        // completely and does. Between 60 and the end there is more both ways.
        bool above, below;  // what a scroll of the list would bring into view
    } stands[] = {{0, false, true}, {30, false, true}, {60, true, true}, {500, true, true}, {end, true, false}};
    for (bool scrolls : {true, false}) {
        list->table->scrollEnabled = scrolls;
        for (const auto& at : stands)
            for (bool down : {false, true}) {
                SCOPED_TRACE(testing::Message() << "offset " << at.offset << (down ? ", down" : ", up")
                                                << (scrolls ? "" : ", no scroll"));
                // The offset is set anew for each direction because the scroll tried before may
                // have moved the list. The marker, the outcome of the line and the change of
                // offset are then compared, and the three must agree.
                list->table->setContentOffset({0, at.offset});
                session.driver().settle();
                const bool marked = session.dump().find(down ? "more below)" : "more above)") != std::string::npos;
                EXPECT_EQ(marked, scrolls && (down ? at.below : at.above));
                EXPECT_EQ(session.run(down ? "scroll down" : "scroll up").ok, marked);
                EXPECT_EQ(list->table->contentOffset().y != at.offset, marked);
            }
    }
}

// A list whose pull reads the old rows until the record it waits for has come: the third pull.
TEST_F(TerminalSessionTest, RefreshUntilGonePullsAgainUntilTheTextGoes) {
    auto list = ViewController::create<ListScreen>();
    screen->navigationController()->push(list, false);
    session.driver().settle();
    auto refresh = RefreshControl::create();
    int pulls = 0;
    // Each pull answers half a second later. The first two reload the old first row, and from the
    // third on it reads the new one. The counter goes up when the pull begins, so the delayed part
    // sees the number of its own pull.
    refresh->addTarget(
        [&](Control&) {
            ++pulls;
            platform::RunLoop::main().postAfter(0.5, [&] {
                if (pulls >= 3) list->firstRow = "新记录";
                list->table->reloadData();
                refresh->endRefreshing();
            });
        },
        ValueChanged);
    list->table->addRefreshControl(refresh);
    list->firstRow = "旧记录";
    list->table->reloadData();

    session.waitForTimeout = 30;
    ASSERT_TRUE(session.run("refresh until-gone 旧记录").ok);
    EXPECT_EQ(pulls, 3);
    EXPECT_TRUE(session.driver().exists("新记录"));

    // What never goes fails the line once the time-out has passed.
    auto stays = session.run("refresh until-gone 新记录");
    // The new text never leaves, so the command goes on pulling until its 30 seconds are over and
    // then fails. At least ten further pulls must have been made, which shows that it kept trying
    // and did not simply wait after the first.
    EXPECT_FALSE(stays.ok);
    EXPECT_NE(stays.error.find("新记录"), std::string::npos) << stays.error;
    EXPECT_GE(pulls, 3 + 10);
}

TEST_F(TerminalSessionTest, AListUnderAnAlertCannotBeScrolled) {
    auto list = ViewController::create<ListScreen>();
    screen->navigationController()->push(list, false);
    session.driver().settle();
    // The alert is shown without being tied to the list's screen. Both forms of scroll, by
    // direction and by text, must be refused, and the offset must still be the resting one at the
    // top.
    AlertView::create("温馨提示", "请稍候", {}, "确定")->show();
    EXPECT_FALSE(session.run("scroll down").ok);
    EXPECT_FALSE(session.run("scroll 行 30").ok);
    EXPECT_DOUBLE_EQ(list->table->contentOffset().y, -list->table->contentInset.top);
}

// An alert is modal: every act on the screen under it is refused as a tap there is, naming the alert and
// the button that closes it, and touches nothing: a second refresh under the alert of the first sent a
// second request, whose alert queued behind it.
TEST_F(TerminalSessionTest, EveryActOnTheScreenUnderAnAlertIsRefusedNamingTheAlert) {
    auto list = ViewController::create<ListScreen>();
    screen->navigationController()->push(list, false);
    session.driver().settle();
    int pulls = 0, made = 0;
    auto refresh = RefreshControl::create();
    refresh->addTarget(
        [&](Control&) {
            ++pulls;
            refresh->endRefreshing();
        },
        ValueChanged);
    list->table->addRefreshControl(refresh);
    ScreenMakers::registerMaker("CountedScreen", [&made](const nlohmann::json&) {
        ++made;
        return ViewController::create();
    });
    auto alert = AlertController::create("温馨提示", "网络请求出错啦!");
    alert->addAction(AlertAction::make("确定"));
    list->present(alert, true);
    session.driver().settle();
    // The dump is taken with the alert up and compared after every refused line, so any visible
    // change to the screen underneath, or a second alert, fails the case that caused it.
    const auto shown = session.dump();
    const struct {
        const char* line;
        const char* covered;  // what the refusal says is covered
    } acts[] = {
        {"refresh", "the screen"},
        {"refresh until-gone 行 0", "the screen"},
        {"swipe left", "the screen"},
        {"swipe right 行 1", "label \"行 1\""},
        {"long-press 行 1", "label \"行 1\""},
        {"tap 行 1", "label \"行 1\""},
        {"clear 行 1", "label \"行 1\""},
        {"type 行 x", "label \"行 0\""},  // the field is one word, found in the first row
        {"scroll down", "the screen"},
        {"scroll 行 30", "the screen"},
        {"choose 海淀区", "the screen"},
        {"draw 0125", "the screen"},
        {"back", "the screen"},
        {"open CountedScreen", "the screen"},
        {"open drawer", "the screen"},
        {"sms sent", "the screen"},
        {"photo cancel", "the screen"},
    };
    for (const auto& act : acts) {
        SCOPED_TRACE(act.line);
        const auto outcome = session.run(act.line);
        EXPECT_FALSE(outcome.ok);
        // Lines that point at a text are told which label is covered, and the others are told that
        // the screen is. Both name the alert and the exact command that closes it, and the full
        // sentence is compared.
        EXPECT_EQ(outcome.error, std::string(act.covered) + " is covered by <alert>: close it first (alert 确定)");
        EXPECT_EQ(session.dump(), shown);
    }
    EXPECT_EQ(pulls, 0);
    EXPECT_EQ(made, 0);
    // Closing the alert as the refusal advised makes "refresh" work at once. The single pull
    // counted here also shows that none of the refused ones was kept and run later.
    ASSERT_TRUE(session.run("alert 确定").ok);
    ASSERT_TRUE(session.run("refresh").ok);
    EXPECT_EQ(pulls, 1);
}

// What the alert holds, and what lies over it, still takes a finger: a field of the alert, and a guide
// drawn over the alert and the screen.
TEST_F(TerminalSessionTest, TheAlertItselfAndWhatLiesOverItStillTakeActs) {
    auto alert = AlertController::create("修改名称", "");
    // The field is named while the alert is being put together, which gives the typed line
    // something to address. Without a name it could not be told to "type" by "alertField".
    alert->addTextField([](TextField& field) { field.name = "alertField"; });
    alert->addAction(AlertAction::make("确定"));
    screen->present(alert, true);
    session.driver().settle();
    ASSERT_TRUE(session.run("type alertField 前门").ok);
    EXPECT_EQ(alert->textFields()[0]->text(), "前门");
    ASSERT_TRUE(session.run("clear alertField").ok);
    EXPECT_EQ(alert->textFields()[0]->text(), "");

    int closed = 0;
    // The guide covers the whole window and is added to the window itself after the alert is up,
    // so it lies over both the alert and the screen. Its button can therefore be tapped although
    // an alert is still open beneath it.
    auto guide = View::create(window->bounds());
    guide->role = "guide";
    auto close = guide->add<Button>({100, 400, 120, 40}, "ensureButton", Button::Type::System);
    close->setTitle("我知道了");
    close->addTarget(
        [&](Control&) {
            ++closed;
            guide->removeFromSuperview();
        },
        TouchUpInside);
    window->addSubview(guide);
    session.driver().settle();
    ASSERT_TRUE(session.run("tap 我知道了").ok);
    EXPECT_EQ(closed, 1);
}

TEST_F(TerminalSessionTest, DrawMovesFromDotToDotTakingTheDotsBetween) {
    EXPECT_FALSE(session.run("draw 0125").ok);  // no grid shows
    auto grid = View::make<CLLockView>({0, 250, 320, 220});
    grid->name = "lockView";
    grid->setType(CLLockView::kTypeVerify);
    std::vector<std::string> drawn;
    // A full pattern comes through this block and one that is too short through the one below;
    // both write to the same list, so it holds every stroke in the order drawn. Returning false
    // says the pattern does not match. The second block is not handed the pattern, so it reads it
    // from the grid.
    grid->verifyPwdBlock = [&](const std::string& pattern) {
        drawn.push_back(pattern);
        return false;
    };
    grid->setPWSErrorLengthTooShortBlock = [&](std::size_t) { drawn.push_back(grid->pwdM); };
    screen->view()->addSubview(grid);
    session.driver().settle();
    // The digits are dots numbered from 0 in rows of three. Going from 0 to 2 passes over 1, so
    // "02" is recorded as "012". In "0110" the second 1 and the last 0 are already taken, which
    // leaves "01".
    for (const char* line : {"draw 02", "draw 0125", "draw 840", "draw 3", "draw 0110"})
        ASSERT_TRUE(session.run(line).ok);
    // A dot passed over is taken, as on the phone; a dot already taken is not taken again.
    EXPECT_EQ(drawn, (std::vector<std::string>{"012", "0125", "840", "3", "01"}));
}

TEST_F(TerminalSessionTest, TheEchoMasksWhatIsTypedIntoSecureFieldsAndDrawnPatterns) {
    const std::string line = "type passwordField lock2026";
    auto parsed = parseTerminalCommand(line);
    // The mask is six dots whatever the length of the text: the eight characters of the password
    // and the four dots of the pattern look the same, so the echo does not tell how long a secret
    // is. The word "refused" stays readable because it belongs to the command and not to the text
    // typed, and a tap is echoed unchanged.
    EXPECT_EQ(echoTerminalCommand(line, *parsed.command, session.driver()), "type passwordField ••••••");
    const std::string refused = "type passwordField lock2026 refused";
    EXPECT_EQ(echoTerminalCommand(refused, *parseTerminalCommand(refused).command, session.driver()),
              "type passwordField •••••• refused");
    const std::string draw = "draw 0125";
    EXPECT_EQ(echoTerminalCommand(draw, *parseTerminalCommand(draw).command, session.driver()),
              "draw ••••••");
    const std::string tap = "tap 登录";
    EXPECT_EQ(echoTerminalCommand(tap, *parseTerminalCommand(tap).command, session.driver()), tap);
}

TEST(TerminalEchoTest, ControlCharactersAndBrokenUtf8AreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"tap 登录\n", "tap 登录\n"},
        {"\x1b[2J\x07\r\t", "\\x1b[2J\\x07\\x0d\\x09"},
        {"a\x7f", "a\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},  // the one-byte CSI, as UTF-8
        {"\x9b"
         "31m\xe5\x89",
         "\\x9b31m\\xe5\\x89"},  // not UTF-8: a lone byte, a cut character
        {"\xc2\xa0é🔑", "\xc2\xa0é🔑"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(escapeForTerminal(raw), shown) << shown;
}

}  // namespace
