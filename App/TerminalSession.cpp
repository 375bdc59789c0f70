/*
 * Carries out one parsed terminal command against the running application and tells whether it
 * worked, with the reason when it did not. A text line is parsed, checked against an open alert,
 * then dispatched by kind to the driver, to a helper here or to a world knob. Commands that wait
 * share one loop, which a raised interrupted_ ends early. What happens beside a command (knobs
 * armed or fired, gate answers, failed requests) gathers in the session until takeNotices() hands
 * it over and empties it. Gate and request callbacks hold that state weakly, so one that comes
 * late finds nothing to write to.
 */
#include "App/TerminalSession.h"

#include <algorithm>

#include "App/ApplicationLife.h"
#include "App/TerminalKnobs.h"
#include "App/TerminalScroll.h"
#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Domain/CLLockView.h"
#include "Classes/Domain/SecurityVerifyManager.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/Services/ImagePicker.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Layer.h"
#include "Utils/Loggers/DDLoggerHelper.h"

namespace {

using Kind = TerminalCommand::Kind;

// The one reason given by each wait that is cut short, so an interruption reads the same whichever
// command was waiting.
constexpr const char* kInterrupted = "interrupted";

// A long press holds past the longest press a screen waits for (two seconds).
constexpr double kLongPressSeconds = 3;

// A failed outcome never asks to quit: both flags are false and only the reason differs. Success
// is the default Outcome.
TerminalSession::Outcome failure(std::string error) {
    return {false, false, std::move(error)};
}

// The answers fall into three groups: Pass, Fail and Cancel need a check that is waiting; the
// switch values go through the manager; the rest only set what the reader reports about itself,
// which needs no waiting check.
TerminalSession::Outcome fingerprint(TerminalCommand::FingerprintAnswer answer) {
    using In = TerminalCommand::FingerprintAnswer;
    using Reader = platform::FingerprintReader;
    auto& reader = Reader::shared();
    const auto answerCheck = [&reader](Reader::Answer out) {
        return reader.answer(out) ? TerminalSession::Outcome{} : failure("no fingerprint check is waiting");
    };
    // Sets a state that stays until another command changes it, unlike an answer, which is used up
    // by one check. Code 0 is the enrolled state; the others are the reader's error codes.
    const auto readerState = [&reader](int code) {
        reader.availability = code;
        return TerminalSession::Outcome{};
    };
    switch (answer) {
        case In::Pass:
            return answerCheck(Reader::Answer::Pass);
        case In::Fail:
            return answerCheck(Reader::Answer::Fail);
        case In::Cancel:
            return answerCheck(Reader::Answer::Cancel);
        case In::SwitchOn:
        case In::SwitchOff: {
            // As the settings screen would: nothing is stored while no check can run.
            auto& manager = TouchIDManager::sharedInstance();
            if (!manager.touchIDAvaliable())
                return failure("the fingerprint switch keeps its value: no fingerprint check can run");
            manager.setSecurityVerifyStatusOpen(answer == In::SwitchOn);
            return {};
        }
        case In::Enrolled:
            return readerState(0);
        case In::NotEnrolled:
            return readerState(Reader::kErrorBiometryNotEnrolled);
        case In::NoSensor:
            return readerState(Reader::kErrorBiometryNotAvailable);
        case In::Locked:
            return readerState(Reader::kErrorBiometryLockout);
    }
    // Each answer named above returns from the switch, so this is reached only by a value outside
    // them.
    return {};
}

// The screen of that class that shows: the visible screen or one that holds or presents it.
template <class T>
std::shared_ptr<T> shownScreenOf() {
    auto window = AppScreenServices::applicationWindow();
    // Starts at the innermost visible screen and climbs until a screen of type T is met or no
    // screen is left.
    auto vc = window ? window->rootViewController()->visibleViewController() : nullptr;
    while (vc && !std::dynamic_pointer_cast<T>(vc)) {
        // The container comes before the presenter: a screen held in a navigation stack must first
        // lead to that stack, and only a screen without a parent is left through whoever presented
        // it.
        auto up = vc->parentViewController();
        vc = up ? up : vc->presentingViewController();
    }
    // When the climb ran out, vc is null and the cast gives null, which callers take as "not
    // open".
    return std::dynamic_pointer_cast<T>(vc);
}

// Ends the open SMS composer as its user would.
TerminalSession::Outcome finishComposer(TerminalCommand::SmsOutcome outcome) {
    using platform::MessageComposeResult;
    auto composer = shownScreenOf<platform::MessageComposeViewController>();
    if (!composer) return failure("no SMS composer is open");
    // Anything other than Sent or Failed ends the composer as cancelled.
    composer->finish(outcome == TerminalCommand::SmsOutcome::Sent     ? MessageComposeResult::Sent
                     : outcome == TerminalCommand::SmsOutcome::Failed ? MessageComposeResult::Failed
                                                                      : MessageComposeResult::Cancelled);
    return {};
}

// Picks the file in the photo picker that shows, or cancels it, as its user would.
TerminalSession::Outcome answerPhotoPicker(const TerminalCommand& command,
                                           const std::filesystem::path& folder) {
    auto picker = shownScreenOf<platform::ImagePickerController>();
    if (!picker) return failure("no photo picker is open");
    // No file named means the picker is cancelled, not that a file is missing.
    if (command.target.empty()) {
        picker->cancel();
        return {};
    }
    std::filesystem::path file = command.target;
    // A relative path counts from the given folder: "a/b.jpg" with folder "/s" becomes
    // "/s/a/b.jpg". An absolute path, or any path when the folder is empty, is left as typed.
    if (file.is_relative() && !folder.empty()) file = folder / file;
    if (auto problem = picker->pickFile(file, *platform::imageOrientationNamed(command.text)))
        return failure(*problem);
    return {};
}

// Pushes the screen onto the visible screen's navigation controller, or presents it there. The
// place is checked first: a maker may change shared state (the tab screen's helper keeps its newest).
TerminalSession::Outcome openScreen(const std::string& className, const nlohmann::json& options) {
    using namespace platform::ui;
    auto window = AppScreenServices::applicationWindow();
    auto visible = window ? window->rootViewController()->visibleViewController() : nullptr;
    if (!visible) return failure("no screen is showing to open " + className + " over");
    ViewControllerPtr screen;
    // The options are free JSON, so a maker may meet a missing key or a wrong type. Only JSON
    // errors become a failed command; any other exception passes through.
    try {
        screen = ScreenMakers::make(className, options);
    } catch (const nlohmann::json::exception& e) {
        return failure("the options do not suit " + className + ": " + e.what());
    }
    if (!screen) return failure("no screen is registered as \"" + className + "\"");
    // The visible screen may itself be a navigation controller; only when it is not is its
    // enclosing one asked for.
    auto nav = std::dynamic_pointer_cast<NavigationController>(visible);
    if (!nav) nav = visible->navigationController();
    if (nav) {
        nav->push(screen, true);
        return {};
    }
    visible->present(screen, true);
    // Presenting gives no result here, so success is read from the link back to the presenter:
    // without one the screen did not go up.
    if (!screen->presentingViewController()) return failure(className + " cannot be presented now");
    return {};
}

// The visible screen of the application's window, or none.
platform::ui::ViewControllerPtr visibleScreen() {
    // Both the window and its root may be absent, as before launch or after the end; callers must
    // check for null.
    auto window = AppScreenServices::applicationWindow();
    return window && window->rootViewController() ? window->rootViewController()->visibleViewController()
                                                  : nullptr;
}

// What no screen of the application does: the drawer layout entered from the visible screen.
TerminalSession::Outcome openDrawer() {
    // A null screen and a screen of another class both fail this cast, so one message covers both.
    auto screen = std::dynamic_pointer_cast<BaseViewController>(visibleScreen());
    if (!screen) return failure("the visible screen cannot build the drawer");
    if (!screen->navigationController()) return failure("the visible screen has no navigation stack");
    screen->enterMainView();
    return {};
}

TerminalSession::Outcome swipe(platform::ui::Driver& ui, const TerminalCommand& command) {
    // With a target the driver looks the view up by its text; without one the swipe is made on the
    // visible screen's whole view. Either way the driver holds the reason for a refusal.
    if (!command.target.empty())
        return ui.swipe(command.target, command.text) ? TerminalSession::Outcome{} : failure(ui.error());
    auto screen = visibleScreen();
    if (!screen) return failure("no screen is showing");
    return ui.swipe(screen->view(), command.text) ? TerminalSession::Outcome{} : failure(ui.error());
}

// Draws on the visible pattern grid as a finger would, passing over every dot between two.
TerminalSession::Outcome drawPattern(platform::ui::Driver& ui, const std::string& digits) {
    auto grid = ui.find<CLLockView>("lockView");
    if (!grid) return failure("no pattern grid is showing");
    // The grid turns the digits into points, so the drag follows its present layout. No points
    // means it cannot be drawn on now.
    auto points = grid->tracePoints(digits);
    if (!points) return failure("the pattern grid cannot be drawn on");
    // The duration grows with the pattern, 0.05 for each digit: a pattern of 4 digits is drawn in
    // 0.2.
    if (!ui.drag(*points, 0.05 * digits.size())) return failure(ui.error());
    return {};
}

// An animation that runs once and leaves nothing behind: it is on its layer exactly while it runs.
bool layerMoving(const platform::ui::Layer& layer) {
    // Endless, repeating or kept animations are passed over, as their presence on the layer does
    // not tell that something is still about to finish; waiting for them could last until the
    // timeout.
    for (const auto& key : layer.animationKeys())
        if (auto a = layer.animationForKey(key);
            a && !a->isEndless() && a->repeatCount <= 1 && a->removedOnCompletion)
            return true;
    // One moving layer anywhere below is enough, so the search stops at the first.
    for (const auto& sublayer : layer.sublayers())
        if (sublayer && layerMoving(*sublayer)) return true;
    return false;
}

// Gives "YES", "NO", or "NO (domain code)" when an error came with the refusal. The notice and the
// failure text both use it, so they agree.
std::string gateAnswerText(bool passed, const platform::ErrorPtr& error) {
    if (passed) return "YES";
    if (!error) return "NO";
    return "NO (" + error->domain + " " + std::to_string(error->code) + ")";
}

// The path of a request's URL, without its query (a link's secret stays off the screen).
std::string pathOf(const std::string& url) {
    const auto scheme = url.find("://");
    const auto start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return "/";
    // In the same example "?" is at 14, so 14 - 12 = 2 characters are kept: "/a". With neither "?"
    // nor "#" the count is larger than what remains, and substr stops at the end of the text.
    return url.substr(start, url.find_first_of("?#", start) - start);
}

// The request log's file in use when a request fails, where its failure is written with its cause,
// kept to be read when a sign-in later starts another (DDLoggerHelper::keepNamedFile). Its folder when
// none is (before the first line, right after a roll).
std::string keepRequestLogFile() {
    // The registry is asked first, so that a failure reported while no logger helper is registered
    // does not reach for one; the static folder is the answer then.
    if (platform::Registry::has<DDLoggerHelper>()) {
        auto helper = DDLoggerHelper::shareHelper();
        if (auto logger = helper->fileLogger()) {
            const auto file = logger->currentLogFile();
            if (file.empty()) return logger->logsDirectory().string();
            helper->keepNamedFile(file);
            return file.string();
        }
    }
    return DDLoggerHelper::logsDirectory().string();
}

// What a command acts on in the screen: a view its text finds, the screen as a whole (a list, a
// wheel, the navigation, the screens made or answered), or nothing there (a wait, the alert's own
// buttons, the phone, the world's knobs). Every command is named, so a new one is placed here.
enum class Acts { Found, Screen, Elsewhere };
// The switch has no default, so a compiler that warns of unhandled enumerators points at a new
// command left out.
Acts actsOn(const TerminalCommand& command) {
    switch (command.kind) {
        case Kind::Tap:
        case Kind::Type:
        case Kind::Clear:
        case Kind::LongPress:
            return Acts::Found;
        case Kind::Swipe:
            // Mirrors swipe(): an empty target means the whole screen, so there is no view to look
            // up.
            return command.target.empty() ? Acts::Screen : Acts::Found;
        case Kind::Choose:
        case Kind::Back:
        case Kind::Refresh:
        case Kind::Scroll:
        case Kind::Open:
        case Kind::OpenDrawer:
        case Kind::Draw:
        case Kind::Sms:
        case Kind::Photo:
            return Acts::Screen;
        case Kind::Nothing:
        case Kind::Alert:
        case Kind::Wait:
        case Kind::WaitFor:
        case Kind::WaitGone:
        case Kind::Push:
        case Kind::Fingerprint:
        case Kind::Gate:
        case Kind::GateAnswer:
        case Kind::Sim:
        case Kind::Bluetooth:
        case Kind::Service:
        case Kind::Clock:
        case Kind::Network:
        case Kind::Disk:
        case Kind::Background:
        case Kind::Foreground:
        case Kind::Relaunch:
        case Kind::Phone:
        case Kind::Show:
        case Kind::Help:
        case Kind::Quit:
            return Acts::Elsewhere;
    }
    return Acts::Elsewhere;
}

}  // namespace

// Failures are grouped by cause and log file, so many requests lost for one reason make one
// notice. Two failures of "/a" and one of "/b" with the same cause and log leave one entry with
// the paths "/a" and "/b". The callback holds the list weakly, since it must not keep it alive
// past the session.
TerminalSession::TerminalSession() {
    platform::URLSession::watchFailures([weak = std::weak_ptr<RequestFailures>(requestFailures_)](
                                            const std::string& url, const platform::Error& error) {
        auto failures = weak.lock();
        if (!failures) return;
        const auto cause = platform::url_error::failureReasonOf(error);
        const auto log = keepRequestLogFile();
        auto& causes = failures->causes;
        auto same = std::find_if(causes.begin(), causes.end(),
                                 [&](const auto& c) { return c.cause == cause && c.log == log; });
        // The insert gives back an iterator to the new entry, so the path is added the same way
        // for a new cause as for a known one.
        if (same == causes.end()) same = causes.insert(causes.end(), {cause, log, {}});
        if (std::find(same->paths.begin(), same->paths.end(), pathOf(url)) == same->paths.end())
            same->paths.push_back(pathOf(url));
    });
}

TerminalSession::~TerminalSession() {
    platform::URLSession::watchFailures(nullptr);
}

// Each call hands over what gathered since the last one, in a fixed order: knob notices, gate
// answers, then failed requests. The lists are swapped for empty ones, so a notice is told once.
std::vector<std::string> TerminalSession::takeNotices() {
    // The predicate also records the notice: a knob that no longer waits has acted, so it is
    // announced and dropped in the same pass. Its "armed" line was queued earlier and so still
    // comes first.
    std::erase_if(armed_, [this](const terminal_knobs::OneTimeKnob& knob) {
        if (knob.waiting()) return false;
        knobNotices_.push_back("fired: " + knob.name);
        return true;
    });
    auto notices = std::exchange(knobNotices_, {});
    for (auto& notice : std::exchange(gates_->notices, {})) notices.push_back(std::move(notice));
    for (const auto& failed : std::exchange(requestFailures_->causes, {})) {
        std::string line = "request failed: " + failed.cause + " (";
        // Comparing addresses finds the first path, which gets no comma: paths "/a" and "/b" give
        // "(/a, /b)".
        for (const auto& path : failed.paths) line += (&path == &failed.paths.front() ? "" : ", ") + path;
        notices.push_back(line + "); request log: " + failed.log);
    }
    return notices;
}

void TerminalSession::askGate(long long option) {
    // Counted before the question is put, because the answer may come within the call itself and
    // takes the count down again.
    ++gates_->unanswered;
    // A relaunch replaces gates_, so an answer to a question from before it finds this pointer
    // expired and is dropped.
    std::weak_ptr<Gates> weak = gates_;
    SecurityVerifyManager::securityVerifyOption(option, [weak](bool passed, platform::ErrorPtr error) {
        auto gates = weak.lock();
        if (!gates) return;
        --gates->unanswered;
        gates->answers.push_back({passed, error});
        gates->notices.push_back("gate: " + gateAnswerText(passed, error));
    });
}

// Answers are taken in the order they came, one for each call. With none queued and no question
// open it fails at once, as waiting could bring nothing.
TerminalSession::Outcome TerminalSession::takeGateAnswer(bool passed) {
    auto& gates = *gates_;
    if (gates.answers.empty() && gates.unanswered == 0)
        return failure("no gate was asked that has not been answered");
    // Waits only when no answer is queued; one that already came is used without running the loop.
    if (gates.answers.empty() &&
        waitUntil([&gates] { return !gates.answers.empty(); }, waitForTimeout) == Waited::Interrupted)
        return failure(kInterrupted);
    if (gates.answers.empty()) return failure("the gate has not answered");
    const auto answer = gates.answers.front();
    // Removed before it is compared, so a wrong answer is used up too and the next call looks at
    // the one after it.
    gates.answers.pop_front();
    if (answer.passed != passed)
        return failure("the gate answered " + gateAnswerText(answer.passed, answer.error));
    return {};
}

TerminalSession::Outcome TerminalSession::knobResult(const std::string& error,
                                                     terminal_knobs::KnobReport report) {
    // A refused knob leaves the notices and the armed list as they were.
    if (!error.empty()) return failure(error);
    for (auto& line : report.lines) knobNotices_.push_back(std::move(line));
    if (report.oneTime) {
        // Set again before it acted: one knob, said once.
        std::erase_if(armed_, [&](const terminal_knobs::OneTimeKnob& knob) {
            return knob.name == report.oneTime->name;
        });
        knobNotices_.push_back("armed: " + report.oneTime->name);
        armed_.push_back(std::move(*report.oneTime));
    }
    return driverResult(true);
}

// Settles after a failure as well as a success, so the next command meets a screen at rest.
TerminalSession::Outcome TerminalSession::driverResult(bool done) {
    ui_.settle();
    return done ? Outcome{} : failure(ui_.error());
}

// Transitions between screens count in either case; one-time layer animations count only when
// asked for.
bool TerminalSession::screenMoving(bool animations) {
    using namespace platform::ui;
    auto& app = Application::shared();
    if (app.transitionsInFlight() > 0) return true;
    if (!animations) return false;
    bool moving = false;
    for (const auto& window : app.windows()) {
        forEachView(window, [&moving](const ViewPtr& v) {
            // Assigned afresh for each view, so the walk must stop at the first moving one, or the
            // next still view would overwrite the result.
            moving = v->layer() && layerMoving(*v->layer());
            return !moving;
        });
        if (moving) return true;
    }
    return false;
}

// True only when the loop had nothing outstanding and the screen stood still at the same moment.
// Running out of time and being interrupted both give false.
bool TerminalSession::settle(double seconds, bool animations) {
    auto& loop = platform::RunLoop::main();
    ui_.settle();
    const bool settled = waitUntil([&] { return loop.outstanding() == 0 && !screenMoving(animations); },
                                   seconds) == Waited::Held;
    ui_.settle();
    return settled;
}

TerminalSession::Waited TerminalSession::waitUntil(const std::function<bool()>& condition, double seconds) {
    const bool held =
        platform::RunLoop::main().runUntil([&] { return interrupted_ || condition(); }, seconds);
    platform::ui::Application::shared().layoutIfNeeded();
    // Checked before the result, because the loop also reports success when it was the
    // interruption that ended it.
    if (interrupted_) return Waited::Interrupted;
    return held ? Waited::Held : Waited::TimedOut;
}

TerminalSession::Outcome TerminalSession::refreshUntilGone(const std::string& target) {
    // Pulled at once after an upload, the list may still read the old rows; a loaded machine makes any
    // fixed wait before one pull too short.
    constexpr double kBetweenPulls = 2;
    // Counts the planned time between pulls, not the clock: with a timeout of 5 it pulls at 0, 2
    // and 4, three times in all. A timeout of zero makes no pull and fails.
    for (double waited = 0; waited < waitForTimeout; waited += kBetweenPulls) {
        if (!ui_.pullToRefresh()) return driverResult(false);
        // This inner name hides the loop's counter and holds how the wait ended. Only a timeout
        // leads to another pull, so outcomeOf() gets no timeout text.
        if (const auto waited = waitUntil([&] { return !ui_.exists(target); }, kBetweenPulls);
            waited != Waited::TimedOut)
            return outcomeOf(waited, {});
    }
    return failure("\"" + target + "\" still shows after pulling again and again");
}

// Only a wait that held settles the screen; the other two endings return their reason directly.
TerminalSession::Outcome TerminalSession::outcomeOf(Waited waited, const std::string& timedOut) {
    switch (waited) {
        case Waited::Held:
            return driverResult(true);
        case Waited::Interrupted:
            return failure(kInterrupted);
        case Waited::TimedOut:
            break;
    }
    return failure(timedOut);
}

// An empty text lets the command go on. Commands that act elsewhere must pass, or an open alert
// could not be answered or waited for.
std::string TerminalSession::refusalUnderAlert(const TerminalCommand& command) {
    switch (actsOn(command)) {
        case Acts::Elsewhere:
            return {};
        case Acts::Screen:
            return ui_.refusalUnderAlert();
        case Acts::Found:
            // Nothing found is the command's own failure to tell.
            if (auto view = ui_.find(command.target)) return ui_.refusalUnderAlert(view);
            return {};
    }
    return {};
}

TerminalSession::Outcome TerminalSession::run(const std::string& line) {
    auto parsed = parseTerminalCommand(line);
    // A line that does not parse stops here, before the interruption flag or the screen is
    // touched.
    if (!parsed.command) return failure(parsed.error);
    return run(*parsed.command);
}

TerminalSession::Outcome TerminalSession::run(const TerminalCommand& command) {
    auto& app = platform::ui::Application::shared();
    // An interruption belongs to the command it came in; left set, it would end this command's
    // first wait at once.
    interrupted_ = false;
    if (auto refusal = refusalUnderAlert(command); !refusal.empty()) return failure(std::move(refusal));
    switch (command.kind) {
        case Kind::Nothing:
            return {};
        case Kind::Tap: {
            // The short way lets the driver choose among several matches. It is taken only when
            // ambiguity is allowed and the command names neither a container nor a place;
            // otherwise tapTarget() must settle on one view first.
            if (!refuseAmbiguousTaps && command.within.empty() && command.place == 0)
                return driverResult(ui_.tap(command.target, command.taps));
            const auto view = ui_.tapTarget(command.target, command.within, command.place);
            return driverResult(view && ui_.tap(view, command.taps));
        }
        case Kind::Type: {
            // Typing into a full field must not pass for the text typed: the next line would act on
            // what the field kept. A line that expects the refusal passes on it, and fails without.
            const bool typed = ui_.type(command.target, command.text);
            if (!typed) return driverResult(false);
            const bool refused = !ui_.typingRefusal().empty();
            // Passes when what happened is what the line expected: refused and expected, or
            // neither. The two mixed cases fail with different texts below.
            if (refused == command.refusal) return driverResult(true);
            ui_.settle();
            return failure(refused ? ui_.typingRefusal()
                                   : command.target + " took every character typed: nothing was refused");
        }
        case Kind::Clear:
            return driverResult(ui_.clear(command.target));
        case Kind::Choose:
            return driverResult(ui_.choose(command.target));
        case Kind::Back:
            return driverResult(ui_.goBack());
        case Kind::Alert:
            return driverResult(ui_.pressAlert(command.target));
        case Kind::Refresh:
            if (command.target.empty()) return driverResult(ui_.pullToRefresh());
            return refreshUntilGone(command.target);
        case Kind::Scroll: {
            std::string error;
            // These two report through their own error text and settle the screen themselves when
            // they succeed, so driverResult(), which reads the driver's error, is not used.
            const bool done =
                command.direction == TerminalCommand::Direction::ToText
                    ? scrollUntilShown(ui_, command.target, error)
                    : scrollPage(ui_, command.direction == TerminalCommand::Direction::Down, error);
            return done ? Outcome{} : failure(error);
        }
        case Kind::Wait:
            // The condition never holds, so running out of time is the normal end of this wait and
            // counts as success.
            if (waitUntil([] { return false; }, command.seconds) == Waited::Interrupted)
                return failure(kInterrupted);
            return driverResult(true);
        case Kind::WaitFor:
        case Kind::WaitGone: {
            const bool gone = command.kind == Kind::WaitGone;
            // One comparison serves both commands: waiting for a text holds when it exists,
            // waiting for it to go holds when it does not. Without seconds of its own the command
            // uses the session's timeout.
            return outcomeOf(waitUntil([&] { return ui_.exists(command.target) != gone; },
                                       command.seconds > 0 ? command.seconds : waitForTimeout),
                             "\"" + command.target + (gone ? "\" still shows" : "\" did not show"));
        }
        case Kind::Push:
            if (auto delegate = app.delegate()) delegate->didReceiveRemoteNotification(command.payload);
            return driverResult(true);
        case Kind::Open:
            // The helpers from here on tell their own failures, which go back unchanged; only a
            // success goes on to settle the screen.
            if (auto outcome = openScreen(command.target, command.payload); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::OpenDrawer:
            if (auto outcome = openDrawer(); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Swipe:
            if (auto outcome = swipe(ui_, command); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Fingerprint:
            if (auto outcome = fingerprint(command.answer); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Draw:
            if (auto outcome = drawPattern(ui_, command.target); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Gate:
            // Done as soon as the question is put. The answer shows up later as a notice and waits
            // in the queue for a GateAnswer command.
            askGate(command.option);
            return driverResult(true);
        case Kind::GateAnswer:
            if (auto outcome = takeGateAnswer(command.passed); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Sms:
            if (auto outcome = finishComposer(command.sms); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Photo:
            if (auto outcome = answerPhotoPicker(command, scriptFolder); !outcome.ok) return outcome;
            return driverResult(true);
        case Kind::Sim: {
            terminal_knobs::KnobReport report;
            // A statement of its own: the call fills the report, which must be complete before it
            // is moved into knobResult().
            auto error = terminal_knobs::simulate(command, report);
            return knobResult(error, std::move(report));
        }
        case Kind::Bluetooth:
            return knobResult(terminal_knobs::bluetooth(command.text));
        case Kind::Phone:
            return knobResult(terminal_knobs::phone(command));
        case Kind::Service: {
            terminal_knobs::KnobReport report;
            auto error = terminal_knobs::service(command, demo, report);
            return knobResult(error, std::move(report));
        }
        case Kind::Clock:
            return knobResult(terminal_knobs::phoneClock(command));
        case Kind::Network:
            return knobResult(terminal_knobs::network(command.text));
        case Kind::Disk:
            return knobResult(terminal_knobs::disk(command.text));
        case Kind::LongPress:
            return driverResult(ui_.longPress(command.target, kLongPressSeconds));
        case Kind::Background:
            app.enterBackground();
            return driverResult(true);
        case Kind::Foreground:
            app.enterForeground();
            return driverResult(true);
        case Kind::Relaunch:
            // The order matters: answers given while the old application ends still land in the
            // old gates and vanish with them, while questions asked during launch already count in
            // the new ones. Armed knobs and recorded request failures stay.
            application_life::end();
            // The gate's questions went with the application that asked them.
            gates_ = std::make_shared<Gates>();
            application_life::launch();
            return driverResult(true);
        case Kind::Show:
        // Neither changes anything here beyond letting the screen settle.
        case Kind::Help:
            return driverResult(true);
        case Kind::Quit:
            // The only outcome with the second flag set. It is a success, and the screen is not
            // settled first.
            return {true, true, {}};
    }
    return {};
}
