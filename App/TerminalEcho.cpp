/*
 * Decides what of a command line may be shown, then makes text harmless to print. The two
 * functions keep no state and are independent; the console runs the echo of a script line through
 * both, masking first.
 */
#include "App/TerminalEcho.h"

#include <cstdio>

#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Controls.h"

std::string echoTerminalCommand(const std::string& line, const TerminalCommand& command,
                                platform::ui::Driver& ui) {
    if (command.kind == TerminalCommand::Kind::Type) {
        auto field = ui.find<platform::ui::TextField>(command.target);
        // A name that finds no text field is masked as well, and the fixed run of dots hides the
        // length.
        if (!field || field->secureTextEntry)
            return "type " + command.target + " ••••••" + (command.refusal ? " refused" : "");
    }
    // A pattern is a secret too.
    if (command.kind == TerminalCommand::Kind::Draw) return "draw ••••••";
    return line;
}

std::string escapeForTerminal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char code[8];
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = platform::text::utf8SequenceLength(text, i);
        if (length == 0 || (length == 1 && ((c < 0x20 && c != '\n') || c == 0x7F))) {
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
            ++i;
            continue;
        }
        // U+0080 to U+009F: the C1 controls, which some terminals obey.
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            out += code;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}
