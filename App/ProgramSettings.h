#pragma once
// The program's settings as lockapp takes them: a settings file of "key = value" lines and the
// options that override it, checked whole at start, so that a mistake stops the program with its
// setting named and what to do, instead of failing later as a request or a crash. Every key the
// program reads is in one table (ProgramSettings.cpp); a key it does not read is refused.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class Settings;
}

namespace program_settings {

// The settings lockapp itself reads (the options --home and --bluetooth set them too).
inline constexpr const char* kHomeSetting = "home";
inline constexpr const char* kBluetoothSetting = "bluetoothBackend";

// Why a setting cannot be used: the problem, naming the setting and where it came from, and what
// to do about it. Empty when there is none.
struct Refusal {
    std::string problem;
    std::string remedy;
    explicit operator bool() const { return !problem.empty(); }
};

// The keys a settings file may hold, in the order --help lists them.
std::vector<std::string> knownKeys();
// The settings as --help tells them.
std::string helpText();

// Reads the file into `settings`: blank lines and '#' comments aside, every line must be
// "key = value" with a key the program reads, given once, and a value without quotes around it. A
// relative caFile or home is taken from the file's folder. Nothing is set when it refuses.
Refusal loadFile(const std::filesystem::path& file, platform::Settings& settings);

// Checks the value of every setting given (from the file or an option): a file or folder it names
// can be used, a URL is one the requests can reach, a switch is 0 or 1, a size a positive number.
Refusal check(const platform::Settings& settings);

}  // namespace program_settings
