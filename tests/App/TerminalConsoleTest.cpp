#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <thread>

#include "App/TerminalConsole.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/LockAppTest.h"

namespace {

using namespace platform::ui;

// Signing in waits for a reply made on another thread, as a request's would be; five seconds
// after it, a timer greets the user.
class SignInScreen : public ViewController {
  public:
    LabelPtr status;
    ViewPtr sheet;
    std::thread worker;
    ~SignInScreen() override {
        if (worker.joinable()) worker.join();
    }
    void viewDidLoad() override {
        status = Label::create({20, 60, 280, 30}, "未登录");
        view()->addSubview(status);
        auto button = Button::create(Button::Type::Custom, {20, 200, 280, 44});
        button->setTitle("登录");
        button->addTarget(selfAs<SignInScreen>(), &SignInScreen::signIn, TouchUpInside);
        view()->addSubview(button);
        auto scan = Button::create(Button::Type::Custom, {20, 260, 280, 44});
        scan->setTitle("扫描");
        scan->addTarget(selfAs<SignInScreen>(), &SignInScreen::scan, TouchUpInside);
        view()->addSubview(scan);
        addButton("收起", {20, 320, 130, 44}, &SignInScreen::slideSheetAway);
        addButton("转圈", {170, 320, 130, 44}, &SignInScreen::spin);
        sheet = View::create({0, 420, Screen::bounds().width(), 140});
        sheet->role = "sheet";
        sheet->addSubview(Label::create({20, 20, 280, 30}, "2026-01-01"));
        view()->addSubview(sheet);
    }
    void addButton(const std::string& title, const Rect& frame, void (SignInScreen::*action)(Control&)) {
        auto button = Button::create(Button::Type::Custom, frame);
        button->setTitle(title);
        button->addTarget(selfAs<SignInScreen>(), action, TouchUpInside);
        view()->addSubview(button);
    }
    // As a date sheet leaves: its content slides off the window, then the sheet goes.
    void slideSheetAway(Control&) {
        auto content = sheet->subviews().front();
        View::animate(
            0.3, [content] { content->setFrame(content->frame().offsetBy(0, Screen::bounds().height())); },
            [sheet = sheet](bool) { sheet->removeFromSuperview(); });
    }
    // A spinner turns until the screen goes.
    void spin(Control&) {
        auto turn = BasicAnimation::make("transform.rotation.z", 0.0, 6.28, 1);
        turn->repeatCount = Animation::kForever;
        status->layer()->addAnimation(turn, "spin");
    }
    // Counts up every tenth of a second for three seconds, as a scan's list grows.
    void scan(Control&) {
        std::weak_ptr<SignInScreen> weak = selfAs<SignInScreen>();
        for (int i = 1; i <= 30; ++i)
            platform::RunLoop::main().postAfter(0.1 * i, [weak, i] {
                if (auto self = weak.lock()) self->status->setText("找到 " + std::to_string(i));
            });
    }
    void signIn(Control&) {
        status->setText("登录中");
        auto loop = platform::RunLoop::mainShared();
        std::weak_ptr<SignInScreen> weak = selfAs<SignInScreen>();
        // The work ends with the thread's closure, after the reply is posted.
        worker = std::thread([loop, weak, work = loop->beginWork()] {
            loop->post([weak] {
                if (auto self = weak.lock()) self->signedIn();
            });
        });
    }
    void signedIn() {
        status->setText("设备列表");
        std::weak_ptr<SignInScreen> weak = selfAs<SignInScreen>();
        platform::RunLoop::main().postAfter(5, [weak] {
            if (auto self = weak.lock()) self->status->setText("欢迎回来");
        });
    }
};

class TerminalConsoleTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        ASSERT_EQ(::pipe(fds), 0);
        Application::shared().launch();
        window = Window::create();
        window->setRootViewController(ViewController::create<SignInScreen>());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        console.reset();
        window.reset();
        closeInput();
        ::close(fds[0]);
        LockAppTest::TearDown();
    }
    void makeConsole(std::string scriptName = {}, int interruptFd = -1) {
        TerminalConsole::Options options;
        options.scriptName = std::move(scriptName);
        options.interruptFd = interruptFd;
        console = std::make_unique<TerminalConsole>(session, fds[0], out, err, options);
    }
    void type(const std::string& text) {
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Ends a run a signal ended: what it left running settles (a slide cut short lets go of its
    // screen), the signal's pipe closes and the output is cleared for the next.
    void endSignalledRun(int (&signals)[2]) {
        console.reset();
        runFor(1);
        ::close(signals[0]);
        ::close(signals[1]);
        out.str({});
        err.str({});
    }
    void closeInput() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
    // Turns the console until the output holds the text (or a bound of turns passed).
    bool turnUntilPrinted(const std::string& text) {
        for (int i = 0; i < 100 && out.str().find(text) == std::string::npos; ++i)
            if (!console->turn()) break;
        return out.str().find(text) != std::string::npos;
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    int fds[2] = {-1, -1};
    WindowPtr window;
    TerminalSession session;
    std::ostringstream out, err;
    std::unique_ptr<TerminalConsole> console;
};

TEST_F(TerminalConsoleTest, TheScreenIsPrintedOnceTheReplyCameAndAgainWhenItChanges) {
    makeConsole();
    console->start();
    EXPECT_EQ(count(out.str(), "screen SignInScreen"), 1);
    type("tap 登录\n");
    ASSERT_TRUE(turnUntilPrinted("> tap 登录\n"));
    const auto afterTap = out.str().substr(out.str().find("> tap 登录"));
    EXPECT_NE(afterTap.find("设备列表"), std::string::npos) << afterTap;
    EXPECT_EQ(afterTap.find("登录中"), std::string::npos) << afterTap;

    // No further line: the loop runs on while the console waits, and the timer's change shows, the
    // changed line alone.
    ASSERT_TRUE(turnUntilPrinted("欢迎回来")) << out.str();
    EXPECT_EQ(count(out.str(), "screen SignInScreen"), 3);
    EXPECT_NE(out.str().find("\nscreen SignInScreen, line 1 now:\n  \"欢迎回来\"\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(count(out.str(), "> "), 1);
    // Unchanged, the screen is not printed again.
    for (int i = 0; i < 5; ++i) console->turn();
    EXPECT_EQ(count(out.str(), "screen SignInScreen"), 3);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(TerminalConsoleTest, TheGatesAnswerIsPrintedBeforeTheScreenWhenItComes) {
    makeConsole();
    console->start();
    type("gate 2\n");
    ASSERT_TRUE(turnUntilPrinted("> gate 2\ngate: NO\nscreen SignInScreen")) << out.str();  // signed out

    SaveUserDataHelp::saveUserMessage("tok-1", "token");
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    type("gate 2\n");
    ASSERT_TRUE(turnUntilPrinted("> gate 2\nscreen SignInScreen")) << out.str();
    // The finger comes while the console waits for a line.
    ASSERT_TRUE(platform::FingerprintReader::shared().answer(platform::FingerprintReader::Answer::Pass));
    ASSERT_TRUE(turnUntilPrinted("\ngate: YES\nscreen SignInScreen")) << out.str();
    EXPECT_EQ(count(out.str(), "gate: "), 2);
}

TEST_F(TerminalConsoleTest, ALineMayComeInPieces) {
    makeConsole();
    console->start();
    type("sh");
    for (int i = 0; i < 3; ++i) console->turn();
    EXPECT_EQ(out.str().find("> "), std::string::npos);
    type("ow\n# a comment\n");
    ASSERT_TRUE(turnUntilPrinted("> show\n"));
    // The last line needs no line feed.
    type("tap 登录");
    closeInput();
    EXPECT_EQ(console->run(), 0);
    EXPECT_NE(out.str().find("> tap 登录\n"), std::string::npos);
}

// A script some editors begin with a byte-order mark: its first line is the command, not the mark and
// the command.
TEST_F(TerminalConsoleTest, AByteOrderMarkAtTheStartOfAScriptIsPassedOver) {
    makeConsole("marked.lockapp");
    type("\xEF\xBB\xBFtap 登录\nshow\n");
    closeInput();
    EXPECT_EQ(console->run(), 0) << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_NE(out.str().find("> tap 登录\n"), std::string::npos) << out.str();
}

TEST_F(TerminalConsoleTest, QuitEndsTheRunAndTheLinesAfterItAreNotRun) {
    makeConsole("quit.lockapp");
    type("show\nquit\ntap 登录\n");
    closeInput();
    EXPECT_EQ(console->run(), 0);
    EXPECT_EQ(out.str().find("> tap"), std::string::npos);
    EXPECT_NE(out.str().find("未登录"), std::string::npos);
}

TEST_F(TerminalConsoleTest, AFailingScriptLineIsNamedWithItsControlBytesEscaped) {
    makeConsole("bad.lockapp");
    type("show\ntap \x1b[2J\x07\nshow\n");
    closeInput();
    EXPECT_EQ(console->run(), TerminalConsole::kScriptFailed);
    EXPECT_EQ(err.str(), "lockapp: bad.lockapp:2: nothing shows \"\\x1b[2J\\x07\"\n");
    EXPECT_NE(out.str().find("> tap \\x1b[2J\\x07\n"), std::string::npos);
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
    EXPECT_EQ(count(out.str(), "> show"), 1);
}

TEST_F(TerminalConsoleTest, AtTheKeyboardAMistakeIsReportedAndTheRunGoesOn) {
    makeConsole();
    type("wait 1e13\nshow\n");
    closeInput();
    EXPECT_EQ(console->run(), 0);
    EXPECT_EQ(err.str(), "lockapp: wait needs a number of seconds, at most a day\n");
    EXPECT_NE(out.str().find("> show"), std::string::npos);
}

// A refused line prints its error and not the screen again; help prints the commands alone.
TEST_F(TerminalConsoleTest, ARefusedLineOrHelpPrintsNoScreen) {
    makeConsole();
    type("tap 没有这个\nhelp\nhelp tap\nhelp unlock\nshow\n");
    closeInput();
    EXPECT_EQ(console->run(), 0);
    EXPECT_EQ(err.str(),
              "lockapp: nothing shows \"没有这个\"\nlockapp: no command is called \"unlock\" (help lists them)\n");
    const auto& printed = out.str();
    // The first screen and the one after show.
    EXPECT_EQ(count(printed, "\"未登录\""), 2) << printed;
    const auto afterHelp = printed.substr(printed.find("> help\n"));
    EXPECT_EQ(afterHelp.find("Commands ("), std::string("> help\n").size()) << afterHelp;
    EXPECT_NE(afterHelp.find("> help tap\n  tap TEXT|NAME [xN]"), std::string::npos) << afterHelp;
}

// A screen that changes every tenth of a second is printed about once a second, and its last state.
TEST_F(TerminalConsoleTest, AChangingScreenIsPrintedAtMostOnceASecondAndWhenItRests) {
    makeConsole();
    console->start();
    type("tap 扫描\n");
    ASSERT_TRUE(turnUntilPrinted("\"找到 30\""));
    const auto printed = out.str().substr(out.str().find("> tap 扫描"));
    const int prints = count(printed, "\"找到 ");
    EXPECT_GE(prints, 2) << printed;
    EXPECT_LE(prints, 4) << printed;
}

// A screen that changed by itself prints the few lines that changed in place, each under its
// window's header and its place there; a changed layout prints the whole screen.
TEST_F(TerminalConsoleTest, OnlyTheLinesChangedInPlacePrintAlone) {
    const std::string before =
        "screen HFRegisterViewController\n  field codeField (验证码)\n  [60s (disabled)]\n  [注册]\n"
        "window <alert>\n  <alert>\n    \"12:00:00\"\n";
    struct Case {
        const char* what;
        std::string after;
        std::optional<std::string> printed;
    };
    const auto replaced = [&before](std::initializer_list<std::pair<const char*, const char*>> changes) {
        auto after = before;
        for (const auto& [from, to] : changes) after.replace(after.find(from), std::string(from).size(), to);
        return after;
    };
    const Case cases[] = {
        {"a countdown", replaced({{"60s", "59s"}}),
         "screen HFRegisterViewController, line 2 now:\n  [59s (disabled)]\n"},
        {"two windows' lines", replaced({{"60s", "59s"}, {"12:00:00", "12:00:01"}}),
         "screen HFRegisterViewController, line 2 now:\n  [59s (disabled)]\n"
         "window <alert>, line 2 now:\n    \"12:00:01\"\n"},
        {"a line more", before + "  \"验证码已发送\"\n", std::nullopt},
        {"a line moved in", replaced({{"  [注册]", "    [注册]"}}), std::nullopt},
        {"another screen", replaced({{"HFRegisterViewController", "LogInViewController"}}), std::nullopt},
        {"many lines",
         replaced({{"60s", "59s"}, {"12:00:00", "12:00:01"}, {"(验证码)", "\"1\""}, {"[注册]", "[注册 (disabled)]"}}),
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalConsole::changedLines(before, c.after), c.printed) << c.what;
}

// A screen still moving is not printed: the sheet sliding away shows once it has gone, never as an
// empty sheet; an endless spinner does not hold the print back.
TEST_F(TerminalConsoleTest, AScreenIsPrintedOnceItsAnimationsEndButASpinnerDoesNotHoldItBack) {
    makeConsole();
    console->start();
    ASSERT_NE(out.str().find("<sheet>\n    \"2026-01-01\""), std::string::npos) << out.str();
    type("tap 转圈\ntap 收起\n");
    ASSERT_TRUE(turnUntilPrinted("> tap 收起\n"));
    ASSERT_TRUE(turnUntilPrinted("[登录]"));
    for (int i = 0; i < 5; ++i) console->turn();
    const auto afterSlide = out.str().substr(out.str().find("> tap 收起"));
    EXPECT_EQ(afterSlide.find("<sheet>"), std::string::npos) << afterSlide;
    EXPECT_EQ(count(afterSlide, "screen SignInScreen"), 1) << afterSlide;
    EXPECT_EQ(count(out.str(), "screen SignInScreen"), 3) << out.str();
}

// Ctrl-C ends a wait at once and the run goes on; two in a row at the prompt end it.
TEST_F(TerminalConsoleTest, CtrlCEndsTheWaitAndTwiceAtThePromptEndsTheRun) {
    int interrupts[2];
    ASSERT_EQ(::pipe2(interrupts, O_NONBLOCK), 0);
    makeConsole({}, interrupts[0]);
    console->start();
    const auto pressCtrlC = [&] {
        const char byte = SIGINT;
        ASSERT_EQ(::write(interrupts[1], &byte, 1), 1);
    };
    loop().postAfter(2, pressCtrlC);
    const auto started = loop().now();
    type("wait 30\n");
    ASSERT_TRUE(turnUntilPrinted("> wait 30\n"));
    EXPECT_EQ(err.str(), "lockapp: interrupted\n");
    EXPECT_LT(loop().now() - started, 3 * platform::kMicrosPerSecond);

    type("show\n");
    ASSERT_TRUE(turnUntilPrinted("> show\n"));
    pressCtrlC();
    console->turn();
    EXPECT_FALSE(console->finished());
    pressCtrlC();
    for (int i = 0; i < 5 && !console->finished(); ++i) console->turn();
    EXPECT_TRUE(console->finished());
    EXPECT_EQ(console->status(), 0);
    ::close(interrupts[0]);
    ::close(interrupts[1]);
}

// A signal that ends the program (a closed terminal, a kill, Ctrl-C when no one types at a prompt) ends
// the wait under way and the run at once, with the lines after it not run: main then removes the demo's
// folders and ends by that signal.
TEST_F(TerminalConsoleTest, ASignalThatEndsTheProgramEndsTheRunAtOnce) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(signal);
        int signals[2];
        ASSERT_EQ(::pipe2(signals, O_NONBLOCK), 0);
        makeConsole("long.lockapp", signals[0]);
        console->start();
        loop().postAfter(2, [&] {
            const char byte = static_cast<char>(signal);
            ASSERT_EQ(::write(signals[1], &byte, 1), 1);
        });
        const auto started = loop().now();
        type("wait 30\ntap 登录\n");
        for (int i = 0; i < 20 && !console->finished(); ++i) console->turn();
        EXPECT_TRUE(console->finished());
        EXPECT_EQ(console->status(), 128 + signal);
        EXPECT_LT(loop().now() - started, 3 * platform::kMicrosPerSecond);
        EXPECT_EQ(out.str().find("> tap"), std::string::npos) << out.str();
        EXPECT_EQ(err.str().find("interrupted"), std::string::npos) << err.str();
        endSignalledRun(signals);
    }
}

// The end is the last thing a run prints: a signal that comes as the first screen or a command's screen
// settles leaves that screen (and the notices before it) unprinted, and its status stands.
TEST_F(TerminalConsoleTest, NothingPrintsAfterASignalEndsTheRun) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "as the first screen settles" : "as a command's screen settles");
        int signals[2];
        ASSERT_EQ(::pipe2(signals, O_NONBLOCK), 0);
        const auto sendSignal = [&] {
            const char byte = SIGINT;
            ASSERT_EQ(::write(signals[1], &byte, 1), 1);
        };
        makeConsole("long.lockapp", signals[0]);
        std::size_t before = 0;
        if (atStart) {
            sendSignal();
            console->start();
        } else {
            console->start();
            before = out.str().size();
            // Halfway through the sheet's slide, which the command's screen waits out.
            session.driver().find<Control>("收起")->addTarget(
                [&](Control&) { loop().postAfter(0.1, sendSignal); }, TouchUpInside);
            type("tap 收起\nshow\n");
            for (int i = 0; i < 20 && !console->finished(); ++i) console->turn();
        }
        EXPECT_TRUE(console->finished());
        EXPECT_EQ(console->status(), 128 + SIGINT);
        EXPECT_EQ(err.str(), "lockapp: ended by SIGINT\n");
        const auto after = out.str().substr(before);
        EXPECT_EQ(after.find("screen SignInScreen"), std::string::npos) << after;
        EXPECT_EQ(after.find("> show"), std::string::npos) << after;
        endSignalledRun(signals);
        window->setRootViewController(ViewController::create<SignInScreen>());
        Application::shared().layoutIfNeeded();
    }
}

}  // namespace
