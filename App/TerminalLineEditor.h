#pragma once
// The prompt at a terminal: editline's line editing and history, fed one key at a time from the
// main loop, so replies and timers go on while a person types. One editor at a time (editline's
// state is the process's).

#include <functional>
#include <optional>
#include <string>

class TerminalLineEditor {
  public:
    // A line typed, or none for Ctrl-D on an empty line.
    using LineHandler = std::function<void(std::optional<std::string>)>;

    explicit TerminalLineEditor(LineHandler handler);
    ~TerminalLineEditor();
    TerminalLineEditor(const TerminalLineEditor&) = delete;
    TerminalLineEditor& operator=(const TerminalLineEditor&) = delete;

    // Shows the prompt and takes keys; hide() gives the terminal back as it was (while a command runs).
    void show(const std::string& prompt);
    void hide();
    bool shown() const { return shown_; }
    // The terminal has input: one key (the handler may run).
    void readKey();
    // Drops what was typed and hides the prompt (Ctrl-C); whether anything was typed.
    bool dropLine();
    // Shows the prompt and the line typed again, below what was printed over them.
    void redraw();

  private:
    static void lineDone(char* line);
    LineHandler handler_;
    std::string prompt_;
    bool shown_ = false;
    int keys_ = 0;  // keys read since the prompt was shown
};
