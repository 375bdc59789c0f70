#include "App/TerminalSession.h"

#include "Platform/Services/FingerprintReader.h"
#include "Platform/UIKit/Application.h"

namespace {

using Kind = TerminalCommand::Kind;

platform::FingerprintReader::Answer readerAnswer(TerminalCommand::FingerprintAnswer answer) {
    switch (answer) {
        case TerminalCommand::FingerprintAnswer::Pass:
            return platform::FingerprintReader::Answer::Pass;
        case TerminalCommand::FingerprintAnswer::Fail:
            return platform::FingerprintReader::Answer::Fail;
        case TerminalCommand::FingerprintAnswer::Cancel:
            break;
    }
    return platform::FingerprintReader::Answer::Cancel;
}

TerminalSession::Outcome failure(std::string error) {
    return {false, false, std::move(error)};
}

}  // namespace

TerminalSession::Outcome TerminalSession::driverResult(bool done) {
    ui_.settle();
    return done ? Outcome{} : failure(ui_.error());
}

TerminalSession::Outcome TerminalSession::run(const std::string& line) {
    auto parsed = parseTerminalCommand(line);
    if (!parsed.command) return failure(parsed.error);
    return run(*parsed.command);
}

TerminalSession::Outcome TerminalSession::run(const TerminalCommand& command) {
    auto& app = platform::ui::Application::shared();
    switch (command.kind) {
        case Kind::Nothing:
            return {};
        case Kind::Tap:
            return driverResult(ui_.tap(command.target));
        case Kind::Type:
            return driverResult(ui_.type(command.target, command.text));
        case Kind::Clear:
            return driverResult(ui_.clear(command.target));
        case Kind::Back:
            return driverResult(ui_.goBack());
        case Kind::Alert:
            return driverResult(ui_.pressAlert(command.target));
        case Kind::Refresh:
            return driverResult(ui_.pullToRefresh());
        case Kind::Wait:
            ui_.wait(command.seconds);
            return driverResult(true);
        case Kind::WaitFor:
            return driverResult(
                ui_.waitFor(command.target, command.seconds > 0 ? command.seconds : waitForTimeout));
        case Kind::WaitGone: {
            const double timeout = command.seconds > 0 ? command.seconds : waitForTimeout;
            if (ui_.waitUntil([&] { return !ui_.exists(command.target); }, timeout)) return driverResult(true);
            return failure("\"" + command.target + "\" still shows");
        }
        case Kind::Push:
            if (auto delegate = app.delegate()) delegate->didReceiveRemoteNotification(command.payload);
            return driverResult(true);
        case Kind::Fingerprint:
            if (!platform::FingerprintReader::shared().answer(readerAnswer(command.answer)))
                return failure("no fingerprint check is waiting");
            return driverResult(true);
        case Kind::Background:
            app.enterBackground();
            return driverResult(true);
        case Kind::Foreground:
            app.enterForeground();
            return driverResult(true);
        case Kind::Show:
            return driverResult(true);
        case Kind::Quit:
            return {true, true, {}};
    }
    return {};
}
