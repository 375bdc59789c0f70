// lockapp: the lock companion application, run in a terminal. It launches the application, prints
// the screen after every step and takes commands from the keyboard or a script.

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "App/AppDelegate.h"
#include "App/DemoEnvironment.h"
#include "App/TerminalCommand.h"
#include "App/TerminalConsole.h"
#include "App/TerminalSession.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Registry.h"
#include "Utils/ServiceURL.h"

namespace {

constexpr int kScriptFailed = TerminalConsole::kScriptFailed;
constexpr int kUsageError = 2;
constexpr const char* kExitStatusHelp =
    "\nExit status:\n"
    "  0  the commands ran to their end or to quit\n"
    "  1  a script line could not be carried out (the message names the file and line), or the\n"
    "     demo could not start\n"
    "  2  a wrong option, or a settings file, script or Bluetooth backend that cannot be used\n";

constexpr const char* kHomeSetting = "home";
constexpr const char* kBluetoothSetting = "bluetoothBackend";

// --wait-timeout's check: the same numbers as the commands' time-outs take.
std::string checkWaitTimeout(const std::string& text) {
    auto value = parseTerminalSeconds(text);
    if (!value || *value == 0) return "must be a positive number of seconds, at most a day";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"lockapp — the lock companion application in a terminal"};
    std::string script, settingsFile, baseURL, home, bluetooth;
    bool demo = false, version = false;
    double waitTimeout = 30;
    cli.add_option("--script", script, "Read the commands from FILE instead of the keyboard")
        ->check(CLI::ExistingFile);
    cli.add_flag("--demo", demo,
                 "Start the lock service emulator with the demo account and the demo lock in range");
    cli.add_option("--settings", settingsFile,
                   "Settings file of \"key = value\" lines (serviceBaseURL, home, "
                   "bluetoothBackend, ...); the command line overrides it")
        ->check(CLI::ExistingFile);
    cli.add_option("--base-url", baseURL,
                   "The lock service's base URL, ending with / (setting serviceBaseURL)");
    cli.add_option("--home", home,
                   "Folder of the preferences and databases (setting home; default ~/.lockapp)");
    cli.add_option("--bluetooth", bluetooth, "Bluetooth backend (setting bluetoothBackend): simulated");
    cli.add_option("--wait-timeout", waitTimeout,
                   "Default time-out of wait-for and wait-gone, in seconds (at most a day)")
        ->check(CLI::Validator(checkWaitTimeout, "SECONDS"));
    cli.add_flag("--version", version, "Print the version and exit");
    cli.footer(std::string("\n") + kTerminalCommandHelp + kExitStatusHelp);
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

    auto& settings = platform::Settings::shared();
    if (!settingsFile.empty() && !settings.loadFile(settingsFile)) {
        std::fprintf(stderr, "lockapp: cannot read the settings file %s\n", settingsFile.c_str());
        return kUsageError;
    }
    if (!baseURL.empty()) settings.set(kServiceBaseURLSetting, baseURL);
    if (!home.empty()) settings.set(kHomeSetting, home);
    if (!bluetooth.empty()) settings.set(kBluetoothSetting, bluetooth);
    if (settings.has(kHomeSetting)) platform::Paths::setHome(settings.get(kHomeSetting));
    if (settings.get(kBluetoothSetting, "simulated") != "simulated") {
        std::fprintf(stderr, "lockapp: unknown Bluetooth backend \"%s\" (only \"simulated\")\n",
                     settings.get(kBluetoothSetting).c_str());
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
    }

    auto& application = platform::ui::Application::shared();
    application.setDelegate(std::make_shared<AppDelegate>());
    application.launch();

    TerminalSession session;
    session.waitForTimeout = waitTimeout;
    session.demo = environment.get();
    if (!script.empty()) session.scriptFolder = std::filesystem::absolute(script).parent_path();
    TerminalConsole::Options options;
    options.scriptName = script;
    options.prompt = script.empty() && ::isatty(STDIN_FILENO);
    int status = 0;
    {
        TerminalConsole console(session, input, std::cout, std::cerr, options);
        status = console.run();
    }
    if (input != STDIN_FILENO) ::close(input);
    application.terminate();
    // The window goes while the application object still lives.
    application.setDelegate(nullptr);
    // The single instances go now, newest first, while the ones their destructors reach still
    // live (a screen kept by a helper deregisters from the notification centre; an alert still up
    // goes with its window).
    platform::Registry::reset();
    return status;
}
