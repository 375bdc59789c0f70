#pragma once
// The terminal's switches on the world around the application: the phone's Bluetooth, clock, network,
// camera and text messages, the demo's simulated locks and its lock service. Each refuses an unknown
// address, code or path and then changes nothing.

#include <string>

#include "App/TerminalCommand.h"

class DemoEnvironment;

namespace terminal_knobs {

// An empty text when done, else why not.
std::string bluetooth(const std::string& state);
std::string phoneClock(const TerminalCommand& command);
std::string network(const std::string& state);
std::string phone(const TerminalCommand& command);
std::string simulate(const TerminalCommand& command);
// The service knobs need the demo's service.
std::string service(const TerminalCommand& command, DemoEnvironment* demo);

}  // namespace terminal_knobs
