// The runs of a flow on the terminal, and the screens looked at as they go.

#include "tests/App/Sweep/SweepRuns.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "App/ApplicationLife.h"
#include "App/TerminalCommand.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ScreenDump.h"
#include "tests/App/Sweep/SweepCoverage.h"

namespace sweep {

namespace {

// How long a case is watched from its first touch, for what the timers it set still do (a write
// repeated a minute later).
constexpr double kWatched = 600;
// How often the screens are looked at for alerts and messages, in virtual seconds.
constexpr double kSampleEvery = 0.25;

// Alerts that the layers under a flow show on their own: the request layer's time-out, the session's
// end, and the lock link's word that Bluetooth is unavailable.
const char* const kLayerTexts[] = {"请求超时", kSessionLostText, "登录已失效", "您的账号已在其他设备登录", "请到\"设置->蓝牙\"中打开蓝牙",
                                   "蓝牙服务出现异常，请稍后重试"};

}  // namespace

// Matches on a part of the text, because callers pass the alert as dumped, with its title and
// buttons around the words.
bool layerText(const std::string& text) {
    return std::any_of(std::begin(kLayerTexts), std::end(kLayerTexts),
                       [&](const char* layer) { return text.find(layer) != std::string::npos; });
}

// Both fields are cleared before typing, so text left from an earlier sign-in does not run into
// the new one. The closing wait makes success mean that the account's lock is on show, not merely
// that the button was tapped.
Lines signIn(const Account& account) {
    return {"clear iphoneField",
            typeLine("iphoneField", account.mobile),
            "clear passwordField",
            typeLine("passwordField", account.password),
            "tap 登录",
            std::string("wait-for ") + account.lock};
}

// The ASSERTs in here leave just this function, so a caller that goes on afterwards has to ask
// HasFatalFailure itself, as startCase does.
void Runs::startWorld(bool deviceUnseen) {
    startDemo(deviceUnseen);
    if (HasFatalFailure()) return;
    session = std::make_unique<TerminalSession>();
    session->demo = demo.get();
    session->waitForTimeout = kLongest;
    // Tells the coverage what the driver operates. rowsTakeNoTap takes this hook off around its
    // trial taps and puts it back.
    session->driver().operated = [](const platform::ui::ViewPtr& view, std::optional<platform::ui::Point> at) {
        Coverage::shared().noteOperated(view, at);
    };
    // Started before the first line is run, so alerts shown during launch and sign-in are recorded
    // too.
    startSampling();
    for (const auto& line : {std::string("wait 1.5"), std::string("wait-for 登录")}) {
        auto done = session->run(line);
        ASSERT_TRUE(done.ok) << line << ": " << done.error << "\n" << session->dump();
    }
    std::string failed;
    ASSERT_TRUE(run(signIn(flow().account), failed)) << failed << "\n" << session->dump();
    // The first opening's guide is not what is swept.
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    // Comes after the sign-in, once the account's lock is on show, because it picks from the list
    // of locks held in the database.
    pickFirstUsedLock();
    // Until an act begins, the world as it starts stands for its first touch.
    marksAtFirstTouch = markedRows(truth(), flow());
}

// Enters the lock named kFirstUsedLock in the first-used table. If the signed-in account has no
// lock of that name, nothing is written.
void Runs::pickFirstUsedLock() {
    for (const auto& lock : HFLockersListVCModel::getLockersListFromDB())
        if (lock->remark_name.value_or("") == kFirstUsedLock) {
            HFUserFirstUsedLockerDB firstUsed;
            firstUsed.createDataBase();
            firstUsed.addFirstUsedLocker(lock);
        }
}

// Sampling goes first, so its next tick finds the token gone. The session goes before the demo
// because it holds a plain pointer to it.
void Runs::endWorld() {
    sampling.reset();
    session.reset();
    endDemo();
}

// Starts the world over within one test. The base fixture's TearDown and SetUp are called by their
// qualified names, so an override in a derived class is not run. The records are emptied together
// because they point into one another: an announcement carries a position in met, and actTimeline,
// relaunchedAt and stepsAtLastLook are positions as well. All of them must start again from zero
// before startWorld takes its first look.
void Runs::freshWorld(bool deviceUnseen) {
    endWorld();
    LockAppTest::TearDown();
    LockAppTest::SetUp();
    met.clear();
    formsSent.clear();
    wrote.clear();
    metAt.clear();
    stepsAtLastLook = 0;
    metOfKind.clear();
    actFrom.clear();
    actTimeline = 0;
    announcements.clear();
    shown.clear();
    armed.clear();
    relaunchedAt.reset();
    startWorld(deviceUnseen);
}

// The questions a check may ask of the world, given as functions so that they are answered when
// asked and not when this is built. They reach the session and the records through this object, so
// the result must not outlive it.
Truth Runs::truth() {
    return {demo->service(), [this](const std::string& address) { return deviceAt(address); },
            [] { return static_cast<std::int64_t>(platform::RunLoop::main().nowSeconds()); },
            [this](const std::string& text) { return session->driver().exists(text); },
            [this] {
                // What the user was told in the act: the messages composed since beginAct emptied
                // the list, then the alerts from actAnnouncements on. Earlier alerts do not count.
                std::vector<std::string> told = textsComposed;
                for (auto i = actAnnouncements; i < announcements.size(); ++i)
                    told.push_back(announcements[i].text);
                return told;
            }};
}

// Climbs from the visible screen through its parents, and where there is no parent through the
// screen that presented it, since the visible one may lie inside the composer. Two recipients 1
// and 2 give "to 1, 2: body". An empty result means that no composer is open.
std::string Runs::composed() {
    auto window = AppScreenServices::applicationWindow();
    auto screen = window ? window->rootViewController()->visibleViewController() : nullptr;
    while (screen && !std::dynamic_pointer_cast<platform::MessageComposeViewController>(screen)) {
        auto up = screen->parentViewController();
        screen = up ? up : screen->presentingViewController();
    }
    auto composer = std::dynamic_pointer_cast<platform::MessageComposeViewController>(screen);
    if (!composer) return "";
    std::string to;
    for (const auto& number : composer->recipients) to += (to.empty() ? "" : ", ") + number;
    return "to " + to + ": " + composer->body;
}

// Draws the line between the way to the act and the act itself. The counts and positions kept here
// let later checks tell the act's own steps and announcements from those of sign-in and
// navigation, so it must be called after flow().to has run and before the first line of the act.
void Runs::beginAct() {
    for (const auto kind : {Step::Link, Step::Command, Step::Request}) actFrom[kind] = metOfKind[kind];
    actTimeline = met.size();
    actAnnouncements = announcements.size();
    textsComposed.clear();
    watchingSuccess = true;
    marksAtFirstTouch = markedRows(truth(), flow());
}

// Looks once more before the end, since an alert raised since the last sample would otherwise go
// with its screen. The transport is put in between end and launch, so the new launch finds it in
// place. relaunchedAt keeps how many announcements came before, and the higher relaunchCount makes
// a run in progress stop.
void Runs::relaunch() {
    look();
    application_life::end();
    installTransport();
    application_life::launch();
    relaunchedAt = announcements.size();
    ++relaunchCount;
}

// The token is the life of the sampling: resetting or replacing it ends the old chain of timers at
// its next tick, so a restart does not leave two chains running.
void Runs::startSampling() {
    sampling = std::make_shared<int>(0);
    look();
    sampleLater(sampling);
}

// Posts one tick, which posts the next. It holds the token weakly, so the chain does not keep
// itself alive.
void Runs::sampleLater(const std::weak_ptr<int>& alive) {
    platform::RunLoop::main().postAfter(platform::RunLoop::kWorld, kSampleEvery, [this, alive] {
        // Counted before the token is asked for, so the last tick of a stopped chain is counted as
        // well.
        ++samplesRun;
        if (alive.expired()) return;
        // If the loop has done no work since the last look, the screen is as it was and reading it
        // again would be wasted.
        if (work() != workAtLastLook) look();
        sampleLater(alive);
    });
}

// Records what has newly appeared. Alerts are told apart by the view and not by the text: one that
// stays up through many samples is announced once, while a second alert with the same words is
// announced again. Each record keeps met.size(), which places it among the steps, and whether a
// relaunch had happened by then.
void Runs::look() {
    const platform::ui::Driver::Still still;
    const auto alerts = announcements.size();
    // Takes the number of steps at the previous look and stores the present one. A success screen
    // found now may have come up at any time in between, so it is dated by the earlier number.
    const auto stepsBefore = std::exchange(stepsAtLastLook, met.size());
    for (const auto& window : platform::ui::Application::shared().windows()) {
        platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
            if (!view->isShown()) return true;
            if (view->role != "alert" && view->role != "message") return true;
            for (const auto& known : shown)
                if (known.lock() == view) return true;
            shown.push_back(view);
            announcements.push_back({platform::ui::dumpView(view), met.size(), relaunchedAt.has_value()});
            return true;
        });
    }
    lookForTheSuccess(alerts, stepsBefore);
    if (const auto text = composed();
        !text.empty() &&
        std::find(textsComposed.begin(), textsComposed.end(), text) == textsComposed.end())
        textsComposed.push_back(text);
    workAtLastLook = work();
}

// Notes the flow's success once per act, from an alert or from the screen. The first argument is
// where this look's new announcements begin. With three announcements before and one new alert, a
// success screen goes in at index 3 and the alert moves to 4, so the success stands ahead of what
// was first seen in the same look.
void Runs::lookForTheSuccess(std::size_t alerts, std::size_t steps) {
    if (!watchingSuccess || !flow().success) return;
    for (auto i = alerts; i < announcements.size(); ++i)
        if (tellsSuccess(announcements[i].text)) watchingSuccess = false;
    // After a relaunch or on the sign-in screen the screen proves nothing: a success written as
    // "gone x" would hold there simply because the flow's screen is no longer up.
    if (!watchingSuccess || relaunchedAt || session->driver().exists("passwordField")) return;
    if (shows(flow().success)) {
        announcements.insert(announcements.begin() + std::ptrdiff_t(alerts),
                             {kSuccessScreen, steps, false});
        watchingSuccess = false;
    }
}

// Reads the small language of a flow's success: "gone x" holds when x is not on screen, "disabled
// x" when a shown but disabled control has x in its dump line, and other text when it is on
// screen.
bool Runs::shows(const std::string& what) {
    if (what.rfind("gone ", 0) == 0) return !session->driver().exists(what.substr(5));
    if (what.rfind("disabled ", 0) == 0) {
        const auto controls = controlsShown(false);
        return std::any_of(controls.begin(), controls.end(), [&](const auto& control) {
            return control->dumpLine().find(what.substr(9)) != std::string::npos;
        });
    }
    return session->driver().exists(what);
}

// A hidden view is left with all it holds, so a control under a hidden parent is not returned even
// if it counts as shown itself. The views inside a control are walked too, whatever its own state.
std::vector<std::shared_ptr<platform::ui::Control>> Runs::controlsShown(bool enabled) {
    std::vector<std::shared_ptr<platform::ui::Control>> found;
    std::function<void(const platform::ui::ViewPtr&)> walk = [&](const platform::ui::ViewPtr& view) {
        if (!view->isShown()) return;
        auto control = std::dynamic_pointer_cast<platform::ui::Control>(view);
        if (control && control->isEnabled() == enabled) found.push_back(control);
        for (const auto& sub : view->subviews()) walk(sub);
    };
    for (const auto& window : platform::ui::Application::shared().windows()) walk(window);
    return found;
}

// Tells waiting on the application from waiting on the user. A pop-up with an enabled control is
// for the user to answer and is not busy; one with nothing to touch can just be waited out.
bool Runs::busy() {
    const platform::ui::Driver::Still still;
    auto& ui = session->driver();
    if (ui.exists("<busy>") || ui.exists("<hud>")) return true;
    bool waiting = false;
    for (const auto& window : platform::ui::Application::shared().windows())
        platform::ui::forEachView(window, [&](const platform::ui::ViewPtr& view) {
            if (!view->isShown() || view->role != "pop-up") return true;
            bool takesTouch = false;
            platform::ui::forEachView(view, [&](const platform::ui::ViewPtr& inside) {
                auto control = std::dynamic_pointer_cast<platform::ui::Control>(inside);
                takesTouch = takesTouch || (control && inside->isShown() && control->isEnabled());
                return !takesTouch;
            });
            waiting = waiting || !takesTouch;
            return !waiting;
        });
    return waiting;
}

// Plays the lines in order and stops at the first that cannot be done, naming it in failed. With
// fromHere the lines are tried from whatever screen the user is on: if the first cannot be done
// there, the result is false with failed left empty, which means the act could not be begun here
// rather than that it broke.
bool Runs::run(const Lines& lines, std::string& failed, bool fromHere) {
    // Kept apart because fromHere is dropped at the second line, while clearing the fields before
    // typing has to go on through the whole act.
    const bool again = fromHere;
    // A relaunch ends the flow: its screens are gone.
    const auto relaunches = relaunchCount;
    for (const auto& written : lines) {
        if (relaunchCount != relaunches) {
            failed = written + ": the application was relaunched";
            return false;
        }
        // Told by address and not by text, since a later line may read the same as the first. From
        // the second line on, failures are reported.
        if (fromHere && &written != &lines.front()) fromHere = false;
        look();
        if (noteControls) Coverage::shared().noteShown(flow().name);
        // A row that answered a trial tap has changed the screen, so the lines cannot go on.
        // failed stays empty, and tryRows learns the reason from aRowWorked.
        if (tryingRows && !rowsTakeNoTap()) return false;
        listsReadNow("before " + written);
        // A line marked "?" may be left undone (a tab that is already chosen).
        const bool optional = written.front() == '?';
        const auto line = optional ? written.substr(1) : written;
        if (offersRead)
            for (const auto& b : offeredOtherwise(truth(), flow(), line, *offersRead))
                ADD_FAILURE() << flow().name << ": " << b.kind << " before " << line << b.detail << "\n"
                              << session->dump();
        const auto parsed = parseTerminalCommand(line).command;
        using Kind = TerminalCommand::Kind;
        if (parsed && (parsed->kind == Kind::WaitFor || parsed->kind == Kind::WaitGone)) {
            const bool gone = parsed->kind == Kind::WaitGone;
            const auto& text = parsed->target;
            // A wait has its own limit, but the act under faults has one deadline for all its
            // waits, so several of them in a row cannot add up past it.
            const double until = std::min(now() + kLongest, deadline);
            // A wait on the sign-in screen (a flow that signs in) is not one the session's end cuts.
            const bool signedOut = sessionEnded();
            bool found = false;
            // The screen is read again only once the loop has run something since.
            std::optional<std::uint64_t> readAt;
            while (now() < until && relaunchCount == relaunches) {
                if (readAt != work()) {
                    std::string alert;
                    {
                        // The screen read once for the questions asked of it until the clock moves.
                        const platform::ui::Driver::Still still;
                        // Gives up early where waiting is useless: the session ended during this
                        // wait, or the faulted act has reached one of the flow's failure screens.
                        if (!(signedOut || !sessionEnded()) || (inFaultedAct && failureScreen())) break;
                        // One test for both kinds of wait. For wait-for, gone is false and found
                        // is true when the text exists; for wait-gone, gone is true and found is
                        // true when it does not.
                        if ((found = session->driver().exists(text) != gone)) break;
                        alert = session->driver().alertText();
                    }
                    readAt = work();
                    // Another alert ends the wait, unless a layer under the flow shows it: the user
                    // closes that and waits on.
                    if (!alert.empty() && (gone || alert.find(text) == std::string::npos)) {
                        if (!layerText(alert)) break;
                        // Recorded before it is closed, since it may have come up between two
                        // samples.
                        look();
                        closeAlert(alert);
                        // Closing the alert changes the screen even if the loop has run nothing
                        // yet, so the next turn must read it again.
                        readAt.reset();
                    }
                }
                runFor(kSampleEvery);
            }
            if (!found) {
                if (!fromHere) failed = line;
                return false;
            }
            session->driver().settle();
            continue;
        }
        // Handled here and not passed to the terminal, because it takes several scrolls with
        // pauses between them.
        if (line.rfind("scroll-to ", 0) == 0) {
            if (!scrolledTo(line.substr(10)) && !optional) {
                if (!fromHere) failed = line + ": the list never shows it";
                return false;
            }
            continue;
        }
        // Where the failure left the user, the act goes on only from a first touch that does
        // something: its text as the title of the screen the user is on is not its first step.
        if (fromHere && parsed && parsed->kind == Kind::Tap && !session->driver().takesTaps(parsed->target)) return false;
        // In a second try the field may still hold what the first one typed, so it is emptied
        // before the line types into it.
        if (const auto typed = typedIn(line); again && typed) session->run("clear " + typed->field);
        // The phone's composer is answered by the terminal, not through the driver: its button.
        if (line == "sms sent" || line == "sms cancelled")
            if (const auto control = controlOf(session->driver().find(line == "sms sent" ? "发送" : "取消")))
                Coverage::shared().noteOperated(*control);
        auto done = session->run(line);
        if (!done.ok && !optional) {
            if (!fromHere) failed = line + ": " + done.error;
            return false;
        }
    }
    return true;
}

// Tries the text, then pages down and tries again, up to 12 pages. A failed page down ends the
// search from the second page on; the first is forgiven, so the text gets another try after two
// seconds. The last line tries once more, for what the final page brought into view.
bool Runs::scrolledTo(const std::string& text) {
    for (int page = 0; page < 12; ++page) {
        if (session->run("scroll " + text).ok) return true;
        if (!session->run("scroll down").ok && page > 0) break;
        runFor(2);
    }
    return session->run("scroll " + text).ok;
}

// Lets the world run out after an act, closing alerts as they come, until no timer or request is
// left or kWatched seconds have passed since from: with from at 100, until 700. Returns the last
// time an alert was closed or the screen was busy, or the time of the call if neither happened.
double Runs::drain(double from) {
    // The sampler posts a new timer at each tick, so with it running there would be a timer
    // pending right up to the limit. The loop below looks for itself instead, and sampling starts
    // again at the end.
    sampling.reset();
    auto& loop = platform::RunLoop::main();
    const auto until = static_cast<platform::Micros>((from + kWatched) * platform::kMicrosPerSecond);
    const auto pending = [&] {
        return (loop.nextTimerTime() >= 0 || loop.outstanding() > 0) && loop.now() < until;
    };
    double lastShown = now();
    // The screen is read again only once the loop has run something since: it is as it was.
    std::optional<std::uint64_t> readAt;
    bool wasBusy = false;
    for (;;) {
        loop.runUntilIdle();
        if (readAt != work()) {
            std::string text;
            {
                const platform::ui::Driver::Still still;
                look();
                text = session->driver().alertText();
            }
            if (!text.empty()) {
                // An alert with no button that can be pressed would stay up for good, so the drain
                // ends there.
                if (!closeAlert(text)) break;
                lastShown = now();
                readAt.reset();
                continue;
            }
            wasBusy = busy();
            readAt = work();
        }
        if (wasBusy) lastShown = now();
        if (!pending()) break;
        const double looked = now();
        while (pending() && now() - looked < kSampleEvery) loop.runOnce(true, until);
    }
    startSampling();
    return lastShown;
}

bool Runs::failureScreen() {
    return std::any_of(flow().failures.begin(), flow().failures.end(),
                       [&](const std::string& text) { return session->driver().exists(text); });
}

// Both signs are needed: a missing token alone does not show that the user has been sent to sign
// in, nor does a password field alone show that the session is gone.
bool Runs::sessionEnded() {
    return !SaveUserDataHelp::storedToken() && session->driver().exists("passwordField");
}

// Takes 取消 where it is offered, so that closing does not agree to anything, and otherwise the
// first button, read from between the first brackets: "[确定] [重试]" presses 确定. False if the text
// shows no button or the press fails.
bool Runs::closeAlert(const std::string& text) {
    if (text.find("[取消]") != std::string::npos) return session->driver().pressAlert("取消");
    const auto open = text.find('[');
    const auto close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return false;
    return session->driver().pressAlert(text.substr(open + 1, close - open - 1));
}

// Goes back a screen at a time, at most eight times, signing in first if the user was put out.
// With readingDown, the screens on the way are also read down to their end while no alert covers
// them.
void Runs::backToList(bool readingDown) {
    std::string failed;
    if (!session->driver().exists("设备列表") && session->driver().exists("passwordField"))
        run(signIn(flow().account), failed);
    const std::string when = "as the user went back to the device list";
    for (int i = 0; i < 8 && !session->driver().exists("设备列表"); ++i) {
        const auto alert = session->driver().alertText();
        // Each list passed on the way, read again as the user comes back to it.
        if (i > 0) listsReadNow(when);
        if (alert.empty() && readingDown) readDown(when);
        if (alert.empty()) {
            // A pop-up list over the screen (a search's) is closed first.
            if (session->dump().find("[取消]") == std::string::npos || !session->run("tap 取消").ok)
                session->run("back");
        } else {
            // Agrees, where closeAlert would decline: 是 if the alert has it, otherwise 确定.
            session->driver().pressAlert(alert.find("[是]") != std::string::npos ? "是" : "确定");
        }
        runFor(1);
    }
    // If going back did not reach the list, the menu of the screen is tried, under either of its
    // two button names.
    if (!session->driver().exists("设备列表") &&
        (session->run("tap rightActionButton").ok || session->run("tap moreButton").ok) &&
        session->run("tap 锁列表").ok)
        runFor(2);
}

void Runs::backToListTop() {
    backToList();
    for (int page = 0; page < 12 && session->run("scroll up").ok; ++page) {
    }
}

bool Runs::tellsSuccess(const std::string& text) const {
    return text == kSuccessScreen || (flow().success && text.find(flow().success) != std::string::npos);
}

bool Runs::startCase(const std::vector<Strike>& strikes, std::string& failed) {
    freshWorld(std::any_of(strikes.begin(), strikes.end(),
                           [](const Strike& s) { return s.fault == Fault::Unseen; }));
    if (HasFatalFailure() || !run(flow().to, failed)) return false;
    beginAct();
    for (const auto& strike : strikes)
        armed.push_back({strike, strike.step.kind == Step::FirstTouch, {}});
    for (const auto& strike : strikes)
        if (strike.step.kind == Step::FirstTouch) loseRadio(strike.fault, deviceAt(flow().device));
    return true;
}

// Sets the one deadline that the waits in run share, and lets a failure screen end a wait for the
// length of the act.
bool Runs::actUnderFaults(std::string& failed) {
    deadline = now() + kLongest;
    inFaultedAct = true;
    const bool through = run(flow().act, failed);
    inFaultedAct = false;
    return through;
}

// Repeats a case up to the state it ends in, without judging it: the act's result is dropped, what
// it left running is drained from the first touch, and the faults are then lifted.
void Runs::playedAgain(const std::vector<Strike>& strikes) {
    std::string failed;
    if (!startCase(strikes, failed)) return;
    const double firstTouch = now();
    actUnderFaults(failed);
    drain(firstTouch);
    watchingSuccess = false;
    clearFaults();
}

// Tries the whole flow again as a user would from the device list, by the flow's resume lines if
// it has them. An empty result means it went through; otherwise it says which line did not.
std::string Runs::triedFromTheStart() {
    backToList();
    Lines all = flow().resume.empty() ? flow().to : flow().resume;
    all.insert(all.end(), flow().act.begin(), flow().act.end());
    std::string failed;
    run(all, failed);
    return failed;
}

// Uncovers the sign-in screen, closing one thing a turn: an alert first, then the composer, then
// whatever has a 取消. It stops when none of these is there to close.
bool Runs::closeWhatIsOnTop() {
    for (int i = 0; i < 8 && !session->driver().exists("passwordField"); ++i) {
        if (const auto text = session->driver().alertText(); !text.empty())
            closeAlert(text);
        else if (!composed().empty())
            session->run("sms cancelled");
        else if (!session->run("tap 取消").ok)
            break;
        runFor(1);
    }
    return session->driver().exists("passwordField");
}

// Lists the announcements from from up to but not including to, with equal neighbours folded: A,
// A, B gives "A ×2" and "B", while A, B, A stays three lines. A to beyond the end is cut to the
// end.
std::string Runs::announced(std::size_t from, std::size_t to) const {
    std::string out;
    to = std::min(to, announcements.size());
    for (std::size_t i = from; i < to;) {
        std::size_t same = i + 1;
        while (same < to && announcements[same].text == announcements[i].text) ++same;
        auto text = announcements[i].text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        out += "\n      " + text + (same - i > 1 ? " ×" + std::to_string(same - i) : "");
        i = same;
    }
    return out;
}

bool Runs::runActNoted(std::string& failed) {
    noteControls = true;
    offersRead.emplace();
    const bool through = run(flow().act, failed);
    noteControls = false;
    offersRead.reset();
    return through;
}

// True if the lines of before are all found in after in the same order; lines added between them
// are allowed. Before a, b is still shown in a, x, b but not in b, a. Editing and selection marks
// are taken out first, since opening a sheet moves them without changing a value.
bool Runs::shownStill(const std::string& before, const std::string& after) {
    const auto lines = [](std::string dump) {
        for (const std::string mark : {" (editing)", " (selected)", "*"})
            for (auto at = dump.find(mark); at != std::string::npos; at = dump.find(mark, at)) dump.erase(at, mark.size());
        Lines out;
        std::istringstream in(dump);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const auto was = lines(before), is = lines(after);
    auto at = is.begin();
    for (const auto& line : was) {
        at = std::find(at, is.end(), line);
        if (at == is.end()) return false;
        ++at;
    }
    return true;
}

// Opens each date sheet of the act and confirms it without choosing, which must leave the values
// on the screen as they were.
void Runs::pickersConfirmedAsTheyOpen() {
    const auto& act = flow().act;
    // A sheet: from the tap whose next line but waits is a choice, to the line that waits it gone.
    std::vector<std::pair<std::size_t, std::size_t>> sheets;
    for (std::size_t i = 0; i < act.size(); ++i) {
        auto next = i + 1;
        while (next < act.size() && act[next].rfind("wait", 0) == 0) ++next;
        // For the lines tap, wait, choose, wait-gone the sheet is the pair 0 and 3. The search
        // then goes on after the closing line, so a tap inside a sheet is not taken for another
        // opening.
        if (act[i].rfind("tap ", 0) != 0 || next >= act.size() || act[next].rfind("choose ", 0) != 0) continue;
        const auto gone = std::find(act.begin() + std::ptrdiff_t(next), act.end(), "wait-gone <date sheet>");
        if (gone == act.end()) continue;
        sheets.push_back({i, std::size_t(gone - act.begin())});
        i = sheets.back().second;
    }
    if (sheets.empty()) GTEST_SKIP() << "its act opens no date sheet";
    for (const auto& [open, close] : sheets) {
        // The first sheet uses the world the test began with; later ones need a new one, as the
        // last sheet left its flow half done.
        if (open != sheets.front().first) freshWorld();
        std::string failed;
        ASSERT_TRUE(run(flow().to, failed) && run(Lines(act.begin(), act.begin() + std::ptrdiff_t(open)), failed))
            << failed << "\n" << session->dump();
        // Late answers are let in before the screen is kept, so that they are not taken for the
        // sheet's doing.
        drain(now());
        const auto before = session->dump();
        Lines confirmed;
        // Leaving out the choices keeps the taps and waits that open, confirm and close the sheet.
        for (auto i = open; i <= close; ++i)
            if (act[i].rfind("choose ", 0) != 0) confirmed.push_back(act[i]);
        ASSERT_TRUE(run(confirmed, failed)) << failed << "\n" << session->dump();
        drain(now());
        if (const auto after = session->dump(); !shownStill(before, after))
            ADD_FAILURE() << act[open] << ", confirmed as it opened, changed the screen:\n"
                          << after << "before:\n" << before;
    }
}

// Plays the flow until no row answers a trial tap. A row that does spoils the world, so the flow
// starts over in a new one; since rowsTakeNoTap remembers the rows it has tried, the next pass
// gets further. The last pass must carry the act through.
void Runs::tryRows() {
    for (;;) {
        std::string failed;
        ASSERT_TRUE(run(flow().to, failed)) << failed << "\n" << session->dump();
        tryingRows = true;
        aRowWorked = false;
        const bool through = run(flow().act, failed);
        tryingRows = false;
        if (!aRowWorked) {
            EXPECT_TRUE(through) << failed << "\n" << session->dump();
            return;
        }
        freshWorld();
    }
}

// Takes out the marks of focus, so that a tap that merely moves it does not count as an effect: "
// * Name (editing)" becomes "  - Name".
std::string Runs::untouched(const std::string& screen) {
    std::istringstream lines(screen);
    std::string out, line;
    while (std::getline(lines, line)) {
        if (const auto mark = line.find_first_not_of(' '); mark != std::string::npos && line.compare(mark, 2, "* ") == 0)
            line[mark] = '-';
        for (std::size_t at; (at = line.find(" (editing)")) != std::string::npos;) line.erase(at, 10);
        out += line + "\n";
    }
    return out;
}

bool Runs::rowsTakeNoTap() {
    static std::set<std::string> tried;  // by this process, whatever the flow
    auto& driver = session->driver();
    for (const auto& [row, cell] : Coverage::rowsOnShow()) {
        // Entered before the tap, so a row that works is not tapped again in the world started
        // after it.
        if (!tried.insert(row).second) continue;
        driver.settle();
        const auto screen = untouched(session->dump());
        const auto steps = met.size();
        // A tap that tries is no user's: it operates nothing.
        const auto operated = std::exchange(driver.operated, nullptr);
        driver.tap(cell);
        driver.settle();
        driver.operated = operated;
        // A row works if its tap changed the screen or caused a step, so one that just sends
        // something without showing it is caught too.
        if (untouched(session->dump()) != screen || met.size() != steps) {
            Coverage::shared().noteWorks(row);
            aRowWorked = true;
            return false;
        }
    }
    return true;
}
}  // namespace sweep
