#pragma once
// The terminal's switches on the world around the application: the phone's Bluetooth, clock, network,
// disk, camera and text messages, the demo's simulated locks and its lock service. Each refuses an unknown
// address, code or path and then changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/TerminalCommand.h"

class DemoEnvironment;

namespace terminal_knobs {

// A knob that acts once (a lock's next connection or command, the service's next request to a path):
// the knob as typed, and whether it still waits to act.
struct OneTimeKnob {
    std::string name;
    std::function<bool()> waiting;
};

// What a knob that was set has to tell: lines to print, and the one-time knob to watch.
struct KnobReport {
    std::vector<std::string> lines;
    std::optional<OneTimeKnob> oneTime;
};

// An empty text when done, else why not.
std::string bluetooth(const std::string& state);
std::string phoneClock(const TerminalCommand& command);
std::string network(const std::string& state);
std::string disk(const std::string& state);
std::string phone(const TerminalCommand& command);
std::string simulate(const TerminalCommand& command, KnobReport& report);
// The service knobs need the demo's service; `service paths` lists the paths it knows.
std::string service(const TerminalCommand& command, DemoEnvironment* demo, KnobReport& report);

}  // namespace terminal_knobs
