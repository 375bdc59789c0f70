#pragma once
// Carries out the terminal driver's commands on the running application, through the screen
// driver a person's fingers would use.

#include <string>

#include "App/TerminalCommand.h"
#include "Platform/UIKit/Driver.h"

class TerminalSession {
  public:
    struct Outcome {
        bool ok = true;
        bool quit = false;
        std::string error;  // why the command could not be carried out
    };

    // Seconds a wait-for waits when the command names none.
    double waitForTimeout = 30;
    // The most a command's screen waits to settle.
    static constexpr double kSettleSeconds = 10;

    Outcome run(const TerminalCommand& command);
    // Parses and runs one line.
    Outcome run(const std::string& line);
    // Runs the main loop until no request is under way and no screen is moving, for at most
    // `seconds`; whether it settled.
    bool settle(double seconds = kSettleSeconds);
    std::string dump() { return ui_.dump(); }
    platform::ui::Driver& driver() { return ui_; }

  private:
    Outcome driverResult(bool done);
    platform::ui::Driver ui_;
};
