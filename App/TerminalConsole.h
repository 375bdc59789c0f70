#pragma once
// The terminal program's input: the main loop runs all the time with the input watched on it, so
// replies, timers and pushes go on while a person types. Each line is carried out as it comes and
// the screen is printed once it has settled; while the console waits for input, the screen is
// printed again whenever it changes (only the lines that changed when the rest stands: a countdown,
// a running clock). The security gate's answers are printed as they come, before
// the screen. A changing screen is printed at most once a second (and once it has settled); a line
// that cannot be carried out prints its error alone.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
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
        // With the prompt: editline's editing and history on the terminal that is the input.
        bool lineEditing = false;
        // Readable after each signal the program catches (its handler writes the signal's number as a
        // byte). At the keyboard Ctrl-C (SIGINT) cancels the line typed or the command under way, and a
        // second in a row at an empty prompt ends the run. Any other, and Ctrl-C at a script, ends the
        // run at once, the command under way cut short: status 128 + the signal, which endedBy() names.
        // -1: none.
        int interruptFd = -1;
        double settleSeconds = TerminalSession::kSettleSeconds;
        // A screen that keeps changing is printed again at most once in this many seconds.
        double reprintSeconds = 1;
    };

    // The line a person at the prompt sees first.
    static constexpr const char* kGreeting =
        "Type help for the commands, help COMMAND for one; quit or Ctrl-D ends the program.\n";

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

    // What a screen that changed by itself prints when only a few of its lines changed in place
    // (same lines, same indentation): each such line under its window's header and its place there
    // ("screen CLASS, line 4 now:"). None when the layout changed: the whole screen prints.
    static std::optional<std::string> changedLines(const std::string& before, const std::string& after);
    int status() const { return status_; }
    // The signal that ended the run, or 0.
    int endedBy() const { return endedBy_; }

  private:
    void watchInput(bool on);
    void watchInterrupts(bool on);
    void onInterrupt();
    void showPrompt();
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
    std::unique_ptr<class TerminalLineEditor> editor_;
    std::string buffer_;
    std::string printed_;
    platform::Micros printedAt_ = 0;
    std::uint64_t reprintTimer_ = 0;
    bool running_ = false;         // a command is under way
    bool interruptedLast_ = false;  // the last thing at the prompt was a Ctrl-C
    int lineNumber_ = 0;
    bool watching_ = false;
    bool watchingInterrupts_ = false;
    bool ended_ = false;  // the input has ended
    bool finished_ = false;
    int status_ = 0;
    int endedBy_ = 0;
};
