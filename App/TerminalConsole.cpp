#include "App/TerminalConsole.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <utility>

#include "App/TerminalEcho.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Application.h"

TerminalConsole::TerminalConsole(TerminalSession& session, int input, std::ostream& out, std::ostream& err,
                                 Options options)
    : session_(session), input_(input), out_(out), err_(err), options_(std::move(options)) {}

TerminalConsole::~TerminalConsole() {
    watchInput(false);
}

int TerminalConsole::run() {
    start();
    while (turn()) {
    }
    return status_;
}

void TerminalConsole::start() {
    session_.settle(options_.settleSeconds);
    printScreen();
    watchInput(true);
}

bool TerminalConsole::turn(platform::Micros limit) {
    if (finished_) return false;
    platform::RunLoop::main().runOnce(true, limit);
    carryOutLines();
    if (!finished_) printIfChanged();
    return !finished_;
}

// The input is watched only while the console waits for a line: a file is always readable, and a
// line that came must wait for the command before it.
void TerminalConsole::watchInput(bool on) {
    if (on == watching_) return;
    watching_ = on;
    auto& loop = platform::RunLoop::main();
    if (on)
        loop.watch(input_, POLLIN, [this](int, short) { readInput(); });
    else
        loop.unwatch(input_);
}

// Called when poll() finds the input readable, so the read does not block.
void TerminalConsole::readInput() {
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
        if (!finished_) finish(0);
        return;
    }
    watchInput(true);
}

void TerminalConsole::carryOut(const std::string& line) {
    ++lineNumber_;
    auto parsed = parseTerminalCommand(line);
    if (parsed.command && parsed.command->kind == TerminalCommand::Kind::Nothing) return;
    if (!options_.prompt && parsed.command)
        out_ << "> " << escapeForTerminal(echoTerminalCommand(line, *parsed.command, session_.driver()))
             << "\n";
    auto outcome =
        parsed.command ? session_.run(*parsed.command) : TerminalSession::Outcome{false, false, parsed.error};
    if (outcome.quit) return finish(0);
    session_.settle(options_.settleSeconds);
    if (!outcome.ok) {
        err_ << "lockapp: ";
        if (!options_.scriptName.empty())
            err_ << escapeForTerminal(options_.scriptName) << ":" << lineNumber_ << ": ";
        err_ << escapeForTerminal(outcome.error) << "\n" << std::flush;
    }
    printNotices();
    printScreen();
    if (!outcome.ok && !options_.scriptName.empty()) finish(kScriptFailed);
}

void TerminalConsole::printNotices() {
    for (const auto& notice : session_.takeNotices()) out_ << escapeForTerminal(notice) << "\n";
}

void TerminalConsole::printScreen() {
    printed_ = session_.dump();
    out_ << escapeForTerminal(printed_);
    if (options_.prompt) out_ << "> ";
    out_ << std::flush;
}

// A reply, a timer or a push changed the screen while the console waited.
void TerminalConsole::printIfChanged() {
    auto& app = platform::ui::Application::shared();
    if (platform::RunLoop::main().outstanding() > 0 || app.transitionsInFlight() > 0) return;
    auto notices = session_.takeNotices();
    if (notices.empty() && session_.dump() == printed_) return;
    if (options_.prompt) out_ << "\n";
    for (const auto& notice : notices) out_ << escapeForTerminal(notice) << "\n";
    printScreen();
}

void TerminalConsole::finish(int status) {
    finished_ = true;
    status_ = status;
    watchInput(false);
}
