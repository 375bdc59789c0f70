#include "App/TerminalLineEditor.h"

#include <editline/readline.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TerminalLineEditor* current = nullptr;

// editline reads multibyte keys only in a UTF-8 character type; a "C" environment gets C.UTF-8.
void useUtf8Keys() {
    const char* type = std::setlocale(LC_CTYPE, "");
    if (!type || !std::strstr(type, "UTF-8")) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

TerminalLineEditor::TerminalLineEditor(LineHandler handler) : handler_(std::move(handler)) {
    current = this;
    useUtf8Keys();
    // The program's own Ctrl-C handling: editline installs no signal handlers.
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_readline_name = "lockapp";
    using_history();
}

TerminalLineEditor::~TerminalLineEditor() {
    hide();
    current = nullptr;
}

void TerminalLineEditor::show(const std::string& prompt) {
    std::fflush(stdout);
    prompt_ = prompt;
    // Installing draws the prompt and puts the terminal in editing mode.
    rl_callback_handler_install(prompt_.c_str(), &TerminalLineEditor::lineDone);
    shown_ = true;
    keys_ = 0;
}

void TerminalLineEditor::hide() {
    if (!shown_) return;
    rl_callback_handler_remove();
    shown_ = false;
}

void TerminalLineEditor::readKey() {
    if (!shown_) return;
    ++keys_;
    rl_callback_read_char();
}

bool TerminalLineEditor::dropLine() {
    if (!shown_) return false;
    // editline's own view of the line is not kept up to date between keys: any key since the
    // prompt counts as typing.
    const bool typed = keys_ > 0;
    rl_replace_line("", 0);
    hide();
    return typed;
}

void TerminalLineEditor::redraw() {
    std::fflush(stdout);
    if (shown_) rl_forced_update_display();
}

void TerminalLineEditor::lineDone(char* line) {
    std::optional<std::string> text;
    if (line) {
        text = line;
        if (*line) add_history(line);
        std::free(line);
    }
    if (!current) return;
    // The next line starts with a fresh prompt once the command has run.
    current->hide();
    current->handler_(std::move(text));
}
