// lockapp: the lock companion application, run in a terminal. It launches the application, prints
// the screen after every step and takes commands from the keyboard or a script.

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "App/ApplicationLife.h"
#include "App/DemoEnvironment.h"
#include "App/HomeLock.h"
#include "App/ProgramSettings.h"
#include "App/TerminalCommand.h"
#include "App/TerminalConsole.h"
#include "App/TerminalSession.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/LibraryLog.h"
#include "Platform/Foundation/Registry.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

namespace {

constexpr int kScriptFailed = TerminalConsole::kScriptFailed;
constexpr int kUsageError = 2;
constexpr const char* kExitStatusHelp =
    "\nExit status:\n"
    "  0  the commands ran to their end or to quit\n"
    "  1  a script line could not be carried out (the message names the file and line), or the\n"
    "     demo could not start\n"
    "  2  a wrong option, or a setting, settings file (or the caFile it names) or script that cannot\n"
    "     be used, or a home another lockapp runs on\n"
    "A hang-up (the terminal closed), TERM, QUIT, or INT (Ctrl-C) at a script or at commands piped in\n"
    "ends the run as quit does, the demo's folders removed, and then the program by that signal.\n";

using program_settings::kBluetoothSetting;
using program_settings::kHomeSetting;

// The signals that end a run: the handler only writes the signal's number; the console reads it on
// the main loop and ends the run as it ends at quit, so the demo's folders (its home, with the
// keychain) are removed at a closed terminal or a kill too.
int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    (void)!::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Installs onSignal for SIGINT, SIGTERM, SIGHUP and SIGQUIT, but for one the program was started
// ignoring (nohup's SIGHUP, a background job's SIGINT); the pipe's reading end, or -1. Each is
// caught once, so a second ends the program at once if the run cannot end; Ctrl-C at the keyboard
// is caught every time (TerminalConsole::Options::interruptFd).
int catchSignals(bool keyboard) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Reads and polls resume: the loop notices the byte.
        action.sa_flags = SA_RESTART | (signal == SIGINT && keyboard ? 0 : SA_RESETHAND);
        if (::sigaction(signal, &action, nullptr) != 0) return -1;
    }
    return signalPipe[0];
}

// The signal that ended the run, which the program ends by once it has cleaned up.
int endingSignal = 0;

// A demo's own home, removed when the program ends: a session or lock left by an earlier demo,
// whose service has gone, must not greet the next one.
class TemporaryHome {
  public:
    bool make() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lockapp-demo-XXXXXX";
        if (!::mkdtemp(pattern.data())) return false;
        path_ = pattern;
        return true;
    }
    ~TemporaryHome() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// --wait-timeout's check: the same numbers as the commands' time-outs take.
std::string checkWaitTimeout(const std::string& text) {
    auto value = parseTerminalSeconds(text);
    if (!value || *value == 0) return "must be a positive number of seconds, at most a day";
    return {};
}

// An option's value that is the next option: `--home --demo` made a home named "--demo" and ran
// without the demo.
CLI::Validator valueNotAnOption(const std::string& wanted, bool path = false) {
    return CLI::Validator(
        [wanted, path](std::string& value) -> std::string {
            if (value.empty() || value.front() != '-') return {};
            return "wants " + wanted + ", not the option " + value +
                   (path ? " (a name that starts with - is given as ./" + value + ")" : "");
        },
        "");
}

}  // namespace

namespace {

int runProgram(int argc, char** argv) {
    CLI::App cli{"lockapp — the lock companion application in a terminal"};
    std::string script, settingsFile, baseURL, home, bluetooth;
    bool demo = false, version = false;
    double waitTimeout = 30;
    cli.add_option("--script", script, "Read the commands from FILE instead of the keyboard")
        ->type_name("FILE")
        ->check(valueNotAnOption("a script file", true))
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    cli.add_flag("--demo", demo,
                 "Start the lock service emulator with the demo account and the demo lock in range");
    cli.add_option("--settings", settingsFile,
                   "Settings file of \"key = value\" lines (serviceBaseURL, caFile, home, "
                   "bluetoothBackend, ...: Settings below), each checked at start; the command line "
                   "overrides it")
        ->type_name("FILE")
        ->check(valueNotAnOption("a settings file", true))
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    cli.add_option("--base-url", baseURL,
                   "The lock service's base URL, such as https://locks.example.com/ (setting serviceBaseURL); "
                   "not with --demo, which starts a service of its own")
        ->type_name("URL")
        ->check(valueNotAnOption("the service's base URL"));
    cli.add_option("--home", home,
                   "Folder of the preferences and databases (setting home; default ~/.lockapp, and "
                   "with --demo a fresh temporary folder); one program at a time runs on a home")
        ->type_name("FOLDER")
        ->check(valueNotAnOption("a folder", true));
    cli.add_option("--bluetooth", bluetooth, "Bluetooth backend (setting bluetoothBackend): simulated")
        ->type_name("BACKEND")
        ->check(valueNotAnOption("a Bluetooth backend"));
    cli.add_option("--wait-timeout", waitTimeout,
                   "Default time-out of wait-for and wait-gone, in seconds (at most a day)")
        ->type_name("SECONDS")
        ->check(CLI::Validator(checkWaitTimeout, ""));
    cli.add_flag("--version", version, "Print the version and exit");
    cli.footer("\n" + terminalHelp() + program_settings::helpText() + kExitStatusHelp);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and its like end well; every other mistake on the command line is a usage error.
        return cli.exit(e) == 0 ? 0 : kUsageError;
    }
    if (version) {
        std::printf("lockapp %s\n", LOCKAPP_VERSION);
        return 0;
    }
    const bool keyboard = script.empty() && ::isatty(STDIN_FILENO);
    const int signals = catchSignals(keyboard);

    if (demo && !baseURL.empty()) {
        std::fprintf(stderr,
                     "lockapp: --demo starts a service of its own and talks to it, so --base-url %s would "
                     "not be used: give one or the other\n",
                     baseURL.c_str());
        return kUsageError;
    }
    auto& settings = platform::Settings::shared();
    auto refused = settingsFile.empty() ? program_settings::Refusal{}
                                        : program_settings::loadFile(settingsFile, settings);
    if (!refused) {
        if (!baseURL.empty()) settings.set(kServiceBaseURLSetting, baseURL);
        if (!home.empty()) settings.set(kHomeSetting, home);
        if (!bluetooth.empty()) settings.set(kBluetoothSetting, bluetooth);
        refused = program_settings::check(settings);
    }
    if (refused) {
        std::fprintf(stderr, "lockapp: %s\nlockapp: %s\n", refused.problem.c_str(), refused.remedy.c_str());
        return kUsageError;
    }
    TemporaryHome demoHome;
    if (demo && !settings.has(kHomeSetting)) {
        if (!demoHome.make()) {
            std::fprintf(stderr, "lockapp: cannot make a temporary home for the demo\n");
            return kScriptFailed;
        }
        settings.set(kHomeSetting, demoHome.path().string());
    }
    if (settings.has(kHomeSetting)) platform::Paths::setHome(settings.get(kHomeSetting));
    // Held to the program's end, over every relaunch.
    HomeLock homeLock(platform::Paths::home());
    if (!homeLock.held()) {
        std::fprintf(stderr, "lockapp: %s\n", homeLock.refusal().c_str());
        if (homeLock.inUse())
            std::fprintf(stderr,
                         "lockapp: one lockapp at a time runs on a home: end that one, or give "
                         "another --home\n");
        return kUsageError;
    }

    int input = STDIN_FILENO;
    if (!script.empty()) {
        input = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            std::fprintf(stderr, "lockapp: cannot read the script %s\n", script.c_str());
            return kUsageError;
        }
    }

    std::unique_ptr<DemoEnvironment> environment;
    if (demo) {
        if (settings.has(kServiceBaseURLSetting)) {
            std::printf("demo: the settings' serviceBaseURL %s is set aside for the demo's own service\n",
                        settings.get(kServiceBaseURLSetting).c_str());
        }
        environment = std::make_unique<DemoEnvironment>();
        if (!environment->start()) {
            std::fprintf(stderr, "lockapp: the demo cannot start: %s\n", environment->error().c_str());
            return kScriptFailed;
        }
        std::printf("demo: lock service at %s\n", environment->baseURL().c_str());
        std::printf("demo: sign in with mobile %s and password %s\n", DemoEnvironment::kMobile,
                    DemoEnvironment::kPassword);
        std::printf("demo: the installer signs in with mobile %s and password %s\n",
                    DemoEnvironment::kInstallerMobile, DemoEnvironment::kInstallerPassword);
        std::printf("demo: every image code is %s and every SMS code %s; %s is free to register\n",
                    DemoEnvironment::kImageCode, DemoEnvironment::kSmsCode, DemoEnvironment::kFreeMobile);
        std::fflush(stdout);
    } else if (!settings.has(kServiceBaseURLSetting)) {
        std::printf("lockapp: no service is set, so requests go to %s and fail; lockapp --demo starts "
                    "one with a demo account (or give --base-url)\n",
                    kDefaultServiceBaseURL);
        std::fflush(stdout);
    }

    // The folder, not a file: the sign-in starts a new file and removes the old; a failed request
    // names the file it is in.
    std::printf("lockapp: the request log is written in %s\n", DDLoggerHelper::logsDirectory().c_str());
    std::fflush(stdout);
    // The libraries' lines (libcurl's) would fall between the screen's.
    platform::library_log::sendTo(DDLoggerHelper::librarySink());
    application_life::launch();

    TerminalSession session;
    session.waitForTimeout = waitTimeout;
    session.refuseAmbiguousTaps = true;
    session.demo = environment.get();
    if (!script.empty()) session.scriptFolder = std::filesystem::absolute(script).parent_path();
    TerminalConsole::Options options;
    options.scriptName = script;
    options.prompt = keyboard;
    // Commands piped in are a script: a line that cannot be carried out ends the run.
    if (script.empty() && !options.prompt) options.scriptName = "stdin";
    options.lineEditing = options.prompt && ::isatty(STDOUT_FILENO);
    options.interruptFd = signals;
    int status = 0;
    {
        TerminalConsole console(session, input, std::cout, std::cerr, options);
        status = console.run();
        endingSignal = console.endedBy();
    }
    if (input != STDIN_FILENO) ::close(input);
    application_life::end();
    // Then the world's single instances (the radio, the loop), newest first.
    platform::Registry::reset();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runProgram(argc, argv);
    // Once the demo's folders are gone, by the signal that ended the run, as its sender expects.
    if (endingSignal != 0) {
        ::signal(endingSignal, SIG_DFL);
        ::raise(endingSignal);
    }
    return status;
}
