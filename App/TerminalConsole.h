#pragma once
// The terminal program's input: the main loop runs all the time with the input watched on it, so
// replies, timers and pushes go on while a person types. Each line is carried out as it comes and
// the screen is printed once it has settled; while the console waits for input, the screen is
// printed again whenever it changes. The security gate's answers are printed as they come, before
// the screen.

#include <iosfwd>
#include <string>

#include "App/TerminalSession.h"
#include "Platform/Foundation/Clock.h"

class TerminalConsole {
  public:
    static constexpr int kScriptFailed = 1;

    struct Options {
        // The script's name: a line that cannot be carried out then ends the run (exit status 1),
        // named by file and line.
        std::string scriptName;
        // A person at a terminal: a prompt before each line and no echo of it.
        bool prompt = false;
        double settleSeconds = TerminalSession::kSettleSeconds;
    };

    // Reads `input` (not owned).
    TerminalConsole(TerminalSession& session, int input, std::ostream& out, std::ostream& err,
                    Options options);
    ~TerminalConsole();
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Prints the settled screen, then runs the main loop until the input ends or quit; the exit status.
    int run();
    // The first screen and the input watched; run() starts with it.
    void start();
    // One pass of the main loop (waiting no later than `limit` on its clock; -1: as long as
    // nothing happens), then the lines that came and a changed screen. Whether the console goes on.
    bool turn(platform::Micros limit = -1);
    bool finished() const { return finished_; }
    int status() const { return status_; }

  private:
    void watchInput(bool on);
    void readInput();
    void carryOutLines();
    void carryOut(const std::string& line);
    void printScreen();
    // The session's notices (the gate's answers), one a line.
    void printNotices();
    void printIfChanged();
    void finish(int status);

    TerminalSession& session_;
    int input_;
    std::ostream& out_;
    std::ostream& err_;
    Options options_;
    std::string buffer_;
    std::string printed_;
    int lineNumber_ = 0;
    bool watching_ = false;
    bool ended_ = false;  // the input has ended
    bool finished_ = false;
    int status_ = 0;
};
