#include "App/TerminalConsole.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "App/TerminalEcho.h"
#include "App/TerminalLineEditor.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"

namespace {

constexpr const char* kPrompt = "> ";

// At most this many lines changed in place print alone; more reprint the screen.
constexpr std::size_t kFewLines = 3;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::size_t indentOf(const std::string& line) {
    return std::min(line.find_first_not_of(' '), line.size());
}

}  // namespace

std::optional<std::string> TerminalConsole::changedLines(const std::string& before, const std::string& after) {
    const auto old = linesOf(before), now = linesOf(after);
    if (old.size() != now.size()) return std::nullopt;
    std::string out;
    std::size_t changed = 0, header = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (indentOf(now[i]) == 0) header = i;
        if (old[i] == now[i]) continue;
        // A window or screen of its own, or a line moved in or out, is a new layout.
        if (indentOf(now[i]) == 0 || indentOf(old[i]) != indentOf(now[i]) || ++changed > kFewLines)
            return std::nullopt;
        out += now[header] + ", line " + std::to_string(i - header) + " now:\n" + now[i] + "\n";
    }
    return out;
}

TerminalConsole::TerminalConsole(TerminalSession& session, int input, std::ostream& out, std::ostream& err,
                                 Options options)
    : session_(session), input_(input), out_(out), err_(err), options_(std::move(options)) {
    if (options_.prompt && options_.lineEditing) {
        editor_ = std::make_unique<TerminalLineEditor>([this](std::optional<std::string> line) {
            if (line)
                buffer_ += *line + "\n";
            else
                ended_ = true;
        });
    }
}

TerminalConsole::~TerminalConsole() {
    watchInput(false);
    watchInterrupts(false);
    if (reprintTimer_) platform::RunLoop::main().cancel(reprintTimer_);
    editor_.reset();
}

int TerminalConsole::run() {
    start();
    while (turn()) {
    }
    return status_;
}

void TerminalConsole::start() {
    watchInterrupts(true);
    // Not past the launch's own animations (the splash fading, which prints as gone already): the
    // knobs a script starts with (a lock out of range from the start) act before the app runs on.
    session_.settle(options_.settleSeconds, false);
    // A signal may end the run while the first screen settles.
    if (finished_) return;
    if (options_.prompt) out_ << kGreeting;
    printScreen();
    showPrompt();
    watchInput(true);
}

bool TerminalConsole::turn(platform::Micros limit) {
    if (finished_) return false;
    platform::RunLoop::main().runOnce(true, limit);
    carryOutLines();
    if (!finished_) printIfChanged();
    return !finished_;
}

// The console's work on the loop is the world's: it drives the application and outlives it.
// The input is watched only while the console waits for a line: a file is always readable, and a
// line that came must wait for the command before it.
void TerminalConsole::watchInput(bool on) {
    if (on == watching_) return;
    watching_ = on;
    auto& loop = platform::RunLoop::main();
    if (on)
        loop.watch(platform::RunLoop::kWorld, input_, POLLIN, [this](int, short) { readInput(); });
    else
        loop.unwatch(input_);
}

// Watched the whole run, also while a command runs the loop: a Ctrl-C then ends its wait.
void TerminalConsole::watchInterrupts(bool on) {
    if (options_.interruptFd < 0 || on == watchingInterrupts_) return;
    watchingInterrupts_ = on;
    auto& loop = platform::RunLoop::main();
    if (on)
        loop.watch(platform::RunLoop::kWorld, options_.interruptFd, POLLIN,
                   [this](int, short) { onInterrupt(); });
    else
        loop.unwatch(options_.interruptFd);
}

void TerminalConsole::onInterrupt() {
    char caught[64];
    const auto n = ::read(options_.interruptFd, caught, sizeof caught);
    if (finished_) return;
    for (ssize_t i = 0; i < n; ++i) {
        const int signal = static_cast<unsigned char>(caught[i]);
        if (signal == SIGINT && options_.scriptName.empty()) continue;
        // The command under way ends its wait, and carryOut prints nothing after it.
        if (running_) session_.interrupt();
        err_ << "lockapp: ended by SIG" << (::sigabbrev_np(signal) ? ::sigabbrev_np(signal) : "?") << "\n"
             << std::flush;
        endedBy_ = signal;
        return finish(128 + signal);
    }
    if (running_) {
        session_.interrupt();
        return;
    }
    // At the prompt: the line typed goes; with nothing typed, the second Ctrl-C in a row ends the run.
    const bool typed = editor_ ? editor_->dropLine() : !buffer_.empty();
    buffer_.clear();
    out_ << "^C\n" << std::flush;
    if (!typed && interruptedLast_) return finish(0);
    interruptedLast_ = !typed;
    if (interruptedLast_) err_ << "lockapp: Ctrl-C again or Ctrl-D ends the program\n" << std::flush;
    showPrompt();
}

void TerminalConsole::showPrompt() {
    if (!options_.prompt || finished_) return;
    if (editor_) {
        if (!editor_->shown()) editor_->show(kPrompt);
        return;
    }
    out_ << kPrompt << std::flush;
}

// Called when poll() finds the input readable, so the read does not block.
void TerminalConsole::readInput() {
    if (editor_) {
        editor_->readKey();
        if (ended_ || buffer_.find('\n') != std::string::npos) watchInput(false);
        return;
    }
    char chunk[4096];
    const auto n = ::read(input_, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        ended_ = true;
        watchInput(false);
        return;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    if (buffer_.find('\n') != std::string::npos) watchInput(false);
}

void TerminalConsole::carryOutLines() {
    for (auto end = buffer_.find('\n'); !finished_ && end != std::string::npos; end = buffer_.find('\n')) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        carryOut(line);
    }
    if (finished_) return;
    if (ended_) {
        // The last line may lack its line feed.
        if (!buffer_.empty()) carryOut(std::exchange(buffer_, {}));
        if (!finished_) {
            if (options_.prompt) out_ << "\n" << std::flush;
            finish(0);
        }
        return;
    }
    showPrompt();
    watchInput(true);
}

void TerminalConsole::carryOut(const std::string& read) {
    ++lineNumber_;
    interruptedLast_ = false;
    const std::string line(lineNumber_ == 1 ? platform::text::withoutByteOrderMark(read) : read);
    auto parsed = parseTerminalCommand(line);
    if (parsed.command && parsed.command->kind == TerminalCommand::Kind::Nothing) {
        if (options_.prompt && !editor_) out_ << kPrompt << std::flush;
        return;
    }
    if (!options_.prompt && parsed.command)
        out_ << "> " << escapeForTerminal(echoTerminalCommand(line, *parsed.command, session_.driver()))
             << "\n";
    if (parsed.command && parsed.command->kind == TerminalCommand::Kind::Help) {
        const auto& verb = parsed.command->target;
        out_ << (verb.empty() ? terminalHelp() : terminalCommandHelp(verb)) << std::flush;
        if (options_.prompt && !editor_) out_ << kPrompt << std::flush;
        return;
    }
    running_ = true;
    auto outcome =
        parsed.command ? session_.run(*parsed.command) : TerminalSession::Outcome{false, false, parsed.error};
    if (outcome.quit) {
        running_ = false;
        return finish(0);
    }
    if (!endedBy_ && !session_.interrupted()) session_.settle(options_.settleSeconds);
    running_ = false;
    // Ended by a signal during the command or its settling: the end was the last line printed.
    if (endedBy_) return;
    if (!outcome.ok) {
        err_ << "lockapp: ";
        if (!options_.scriptName.empty())
            err_ << escapeForTerminal(options_.scriptName) << ":" << lineNumber_ << ": ";
        err_ << escapeForTerminal(outcome.error) << "\n" << std::flush;
    }
    printNotices();
    // A refused line changed nothing to see: its error says it all. A change it made after all
    // shows as any later change does.
    if (outcome.ok)
        printScreen();
    else if (options_.prompt && !editor_)
        out_ << kPrompt << std::flush;
    if (!outcome.ok && !options_.scriptName.empty()) finish(kScriptFailed);
}

void TerminalConsole::printNotices() {
    for (const auto& notice : session_.takeNotices()) out_ << escapeForTerminal(notice) << "\n";
}

void TerminalConsole::printScreen() {
    printed_ = session_.dump();
    printedAt_ = platform::RunLoop::main().now();
    out_ << escapeForTerminal(printed_);
    if (options_.prompt && !editor_) out_ << kPrompt;
    out_ << std::flush;
}

// A reply, a timer or a push changed the screen while the console waited. A screen that keeps
// changing (a scan, a transfer) is printed once a second at most, and once more when it rests.
void TerminalConsole::printIfChanged() {
    auto& loop = platform::RunLoop::main();
    if (loop.outstanding() > 0 || TerminalSession::screenMoving()) return;
    auto notices = session_.takeNotices();
    if (notices.empty() && session_.dump() == printed_) return;
    const auto next = printedAt_ + platform::toMicros(options_.reprintSeconds);
    if (notices.empty() && loop.now() < next) {
        // Only to wake the loop: the turn after it prints what shows then.
        if (!reprintTimer_ || !loop.isScheduled(reprintTimer_))
            reprintTimer_ = loop.scheduleAt(platform::RunLoop::kWorld, next, [this] { reprintTimer_ = 0; });
        return;
    }
    if (options_.prompt) out_ << "\n";
    for (const auto& notice : notices) out_ << escapeForTerminal(notice) << "\n";
    // A countdown or a running clock: the lines it changed, not the whole screen each second. A
    // notice alone comes with the whole screen, as after a command.
    auto now = session_.dump();
    if (auto changed = changedLines(printed_, now); changed && !changed->empty()) {
        printed_ = std::move(now);
        printedAt_ = loop.now();
        out_ << escapeForTerminal(*changed);
        if (options_.prompt && !editor_) out_ << kPrompt;
        out_ << std::flush;
    } else {
        printScreen();
    }
    if (editor_) editor_->redraw();
}

void TerminalConsole::finish(int status) {
    finished_ = true;
    status_ = status;
    watchInput(false);
    if (editor_) editor_->hide();
}
