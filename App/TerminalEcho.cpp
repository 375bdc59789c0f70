#include "App/TerminalEcho.h"

#include "Platform/UIKit/Controls.h"

std::string echoTerminalCommand(const std::string& line, const TerminalCommand& command,
                                platform::ui::Driver& ui) {
    if (command.kind == TerminalCommand::Kind::Type) {
        auto field = ui.find<platform::ui::TextField>(command.target);
        if (!field || field->secureTextEntry) return "type " + command.target + " ••••••";
    }
    return line;
}
