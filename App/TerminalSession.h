#pragma once
// Carries out the terminal driver's commands on the running application, through the screen
// driver a person's fingers would use.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/TerminalCommand.h"
#include "App/TerminalKnobs.h"
#include "Platform/Foundation/Error.h"
#include "Platform/UIKit/Driver.h"

class DemoEnvironment;

class TerminalSession {
  public:
    // Watches the requests that fail below the service for the notices (URLSession::watchFailures).
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    struct Outcome {
        bool ok = true;
        bool quit = false;
        std::string error;  // why the command could not be carried out
    };

    // Where a relative file of a command (photo) is read from: the script's folder.
    std::filesystem::path scriptFolder;
    // The demo's service and locks, for the service switches; none without --demo.
    DemoEnvironment* demo = nullptr;
    // A tap whose text shows on several controls is refused, naming each and the ways to reach it
    // alone, rather than taking the first: a person at the terminal cannot tell which one it took.
    bool refuseAmbiguousTaps = false;
    // Seconds a wait-for waits when the command names none.
    double waitForTimeout = 30;
    // The most a command's screen waits to settle.
    static constexpr double kSettleSeconds = 10;

    Outcome run(const TerminalCommand& command);
    // Parses and runs one line.
    Outcome run(const std::string& line);
    // Runs the main loop until no request is under way and no screen is moving (a transition, and
    // with `animations` a one-off animation too), for at most `seconds`; whether it settled.
    bool settle(double seconds = kSettleSeconds, bool animations = true);
    // Whether a screen still moves: a controller's transition, or (with `animations`) a view's one-off
    // animation in a shown window (a sheet sliding away). Endless and repeating ones (a spinner) do not
    // count: a print waiting for them would never come.
    static bool screenMoving(bool animations = true);
    // Ends the wait under way (a Ctrl-C): the command fails as "interrupted". The next command clears it.
    void interrupt() { interrupted_ = true; }
    bool interrupted() const { return interrupted_; }
    std::string dump() { return ui_.dump(); }
    platform::ui::Driver& driver() { return ui_; }
    // Lines to print beside the screen since the last call: what a knob tells when set ("armed:
    // service hang lock/list.do", the service's paths), a one-time knob that has acted since ("fired:
    // ..."), the security gate's answers as they came ("gate: YES", "gate: NO
    // (SecurityVerifyErrorDomain -1000)"), and the cause of each request that failed below the service,
    // which its alert does not tell, with the request log's file in use when it failed ("request
    // failed: Could not resolve host: ... (/lock/list.do); request log: ...").
    std::vector<std::string> takeNotices();

  private:
    struct GateAnswer {
        bool passed = false;
        platform::ErrorPtr error;
    };
    // Held by the gate's callbacks weakly: an answer after the session has gone is dropped.
    struct Gates {
        int unanswered = 0;
        std::deque<GateAnswer> answers;  // not yet taken by gate-answer, oldest first
        std::vector<std::string> notices;
    };
    enum class Waited { Held, TimedOut, Interrupted };
    // Why the command may not act while an alert is up (Driver::refusalUnderAlert), or empty.
    std::string refusalUnderAlert(const TerminalCommand& command);
    // Runs the main loop until the condition holds, `seconds` pass or an interrupt comes.
    Waited waitUntil(const std::function<bool()>& condition, double seconds);
    // A wait's outcome: done, interrupted, or failed with `timedOut`.
    Outcome outcomeOf(Waited waited, const std::string& timedOut);
    Outcome refreshUntilGone(const std::string& target);
    Outcome driverResult(bool done);
    Outcome knobResult(const std::string& error, terminal_knobs::KnobReport report = {});
    void askGate(long long option);
    Outcome takeGateAnswer(bool passed);
    platform::ui::Driver ui_;
    std::shared_ptr<Gates> gates_ = std::make_shared<Gates>();
    // Causes of requests that failed since the last notices, in turn, each with the request log's
    // file in use then and the paths it failed.
    struct RequestFailures {
        struct Cause {
            std::string cause;
            std::string log;
            std::vector<std::string> paths;
        };
        std::vector<Cause> causes;
    };
    std::shared_ptr<RequestFailures> requestFailures_ = std::make_shared<RequestFailures>();
    std::vector<std::string> knobNotices_;
    std::vector<terminal_knobs::OneTimeKnob> armed_;  // set and not yet acted
    bool interrupted_ = false;
};
