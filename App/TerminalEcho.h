#pragma once
// How a command line is echoed before its screen: what is typed into a secure field and a drawn
// gesture pattern are masked, so neither reaches the terminal's output.

#include <string>

#include "App/TerminalCommand.h"
#include "Platform/UIKit/Driver.h"

std::string echoTerminalCommand(const std::string& line, const TerminalCommand& command,
                                platform::ui::Driver& ui);

// The text with control characters (but the line feed) and bytes that are not UTF-8 written as
// \xNN or \uNNNN, so that no script line, screen text or peer's reply can steer the terminal.
std::string escapeForTerminal(const std::string& text);
