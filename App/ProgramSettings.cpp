/*
 * One table of rules drives the known keys, the help text and the checks on values. Reading and
 * checking are separate passes: loadFile judges only the form of the lines and the names of the
 * keys, while check judges the values of whatever the settings hold by then. So check belongs
 * after both the file and the options have been put into the settings. Both passes stop at the
 * first problem and return it with a remedy, and an empty Refusal means there is none. A new
 * setting needs a row in the table, or loadFile refuses its key; the "bundle." family is the
 * exception, accepted by prefix and without any check of its values.
 */
#include "App/ProgramSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "Classes/Core/StatisticsHelper.h"
#include "Classes/ViewControllers/Account/HFUserHelpViewController.h"
#include "Platform/Foundation/CurlTransport.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/Services/FeedbackClient.h"
#include "Platform/Services/ImagePicker.h"
#include "Platform/Services/MessageComposer.h"
#include "Platform/Services/PushClient.h"
#include "Utils/ServiceURL.h"

namespace fs = std::filesystem;

namespace program_settings {

namespace {

// Why a value cannot be used, or empty.
using Check = std::string (*)(const std::string& value);

// One row of the table. A row whose check accepts everything may leave what empty, since check()
// prints it only with a problem. Keep help last: rows that leave it out rely on its default.
struct Rule {
    std::string key;
    const char* option;  // the command-line option that sets it too, or none
    const char* what;    // what the value is, as a problem names it
    Check check;
    const char* remedy;          // what to give instead
    const char* help = nullptr;  // its line in --help; none: named among the others
};

// Never refuses, so the key is known and listed while its value is taken as it stands.
std::string anyText(const std::string&) {
    return {};
}

// Exactly one character is accepted: "true", "01" and an empty value are all refused.
std::string aSwitch(const std::string& value) {
    return value == "0" || value == "1" ? std::string() : "it is neither 0 nor 1";
}

std::string aSize(const std::string& value) {
    char* end = nullptr;
    // strtod stops at the first character it cannot use, so for "12px" end points at the "p" and
    // the value is refused.
    const double number = std::strtod(value.c_str(), &end);
    // Written as !(number > 0) so that "nan" is refused too, since every comparison with it is
    // false. The isfinite test catches "inf" and a number too large for a double, such as 1e999.
    if (value.empty() || *end != '\0' || !(number > 0) || !std::isfinite(number))
        return "it is no positive number";
    return {};
}

// The narrow tests come first so that a common slip gets its own message; what is left to parseURL
// can only be answered with a general one. An empty value is refused here for having no scheme.
std::string baseURL(const std::string& value) {
    if (value.find("://") == std::string::npos) return "it has no scheme (https://)";
    // The character is taken as unsigned because the bytes of UTF-8 text from 0x80 up would be
    // negative in a signed char and count as control characters.
    if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; }))
        return "it holds a blank or a control character";
    if (value.find_first_of("?#") != std::string::npos) return "it holds a query or a fragment";
    const auto parts = platform::parseURL(value);
    if (!parts) return "it is no http or https URL with a host (and a port from 1 to 65535)";
    if (parts->scheme == "http" && !platform::isLoopbackHost(parts->host))
        return "plain http is refused but to a loopback address";
    return {};
}

// Reads the cause left by the last failed call, so use it directly after the failure, before
// another call can overwrite errno.
std::string problemOfErrno() {
    return std::strerror(errno);
}

// Every request would fail as an untrusted service otherwise, and say so only in the request log.
// None (empty) leaves the system's authorities.
std::string authoritiesFile(const std::string& value) {
    if (value.empty()) return {};
    std::error_code error;
    // Asked before opening, since on Linux a folder can be opened for reading and fails only at
    // the first read. A missing file gives false here and gets its cause from the open below.
    if (fs::is_directory(value, error)) return "it is a folder";
    std::ifstream in(value, std::ios::binary);
    if (!in) return problemOfErrno();
    std::string text;
    char buffer[4096];
    // The last block is usually short, which makes read() fail although bytes arrived, hence the
    // gcount test. A file of 5000 bytes gives 4096, then a failed read with 904 that are still
    // appended, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Reaching the end of the file sets other flags than this one, so only a real read error is
    // reported.
    if (in.bad()) return "it cannot be read";
    // Only the opening marker is looked for; the certificates are not decoded here. A binary
    // certificate or a PEM file with nothing but a key is refused.
    if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return "it holds no PEM certificate";
    return {};
}

// A folder that is there, or can be made where the nearest folder above it is.
std::string writableFolder(const std::string& value) {
    if (value.empty()) return "it is empty";
    std::error_code error;
    // Made absolute so that the climb below can go all the way to the root; a relative path would
    // run out of parents first.
    fs::path folder = fs::absolute(value, error);
    if (fs::exists(folder, error)) {
        if (!fs::is_directory(folder, error)) return "it is a file, not a folder";
    } else {
        // Climbs to the nearest path that exists: for /srv/a/b with only /srv present it stops at
        // /srv. The parent of the root is the root itself, so the root test keeps the loop from
        // running forever.
        while (folder.has_parent_path() && folder != folder.root_path() && !fs::exists(folder, error))
            folder = folder.parent_path();
        // Catches a file in the middle of the path, such as /srv/notes/home where /srv/notes is a
        // file. The message names that file, not the value given.
        if (!fs::is_directory(folder, error)) return folder.string() + " is a file, not a folder";
    }
    // By now folder is the home itself or the nearest folder above it. Making an entry in a folder
    // needs both write and search permission. Nothing is created by this check.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folder.string() + ": " + problemOfErrno();
    return {};
}

// Unlike writableFolder, a missing folder is refused, since its contents must already be there.
std::string existingFolder(const std::string& value) {
    std::error_code error;
    return fs::is_directory(value, error) ? std::string() : "it is no folder";
}

// The comparison is case-sensitive. Another backend would have to be added here and in the remedy
// and help texts of its row.
std::string bluetoothBackend(const std::string& value) {
    return value == "simulated" ? std::string() : "it is no Bluetooth backend lockapp has";
}

// Fills the remedy of the rows checked by anyText, which never have a problem to show it with.
constexpr const char* kAnyText = "any text";

// Built once, on the first call, and shared after that. The order of the rows shows: help lists
// the keys in it, and check() reports the first bad value in it.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> table = [] {
        std::vector<Rule> rows = {
            {kServiceBaseURLSetting, "--base-url", "the lock service's base URL", baseURL,
             "give the service's address with its scheme, such as https://locks.example.com/ (plain http "
             "only to a loopback address, as the emulator listens)",
             "the lock service's base URL, its closing / added when left out (--base-url; default\n"
             "            https://lockservice.invalid/)"},
            {platform::kCAFileSetting, nullptr, "the certificate authorities file", authoritiesFile,
             "give caFile a readable PEM file of the certificate authorities the service's certificate is "
             "checked against (a relative path is read from the settings file's folder)",
             "a PEM file of the certificate authorities a service's certificate is checked against\n"
             "            (default: the system's); a relative path is read from the settings file's folder"},
            {kHomeSetting, "--home", "the home folder", writableFolder,
             "give a folder lockapp may write in, or one it may make (default ~/.lockapp)",
             "the folder of the preferences and databases (--home; default ~/.lockapp); a relative\n"
             "            path is read from the settings file's folder"},
            {kBluetoothSetting, "--bluetooth", "the Bluetooth backend", bluetoothBackend,
             "the one backend is simulated", "simulated, the one there is (--bluetooth)"},
            {"resourcesDir", nullptr, "the resources folder", existingFolder,
             "give the folder of the shipped resources (the repository's Resources/), or leave it out"},
            {kStatisticsAppKeySetting, nullptr, "", anyText, kAnyText},
            {platform::PushClient::kAppKeySetting, nullptr, "", anyText, kAnyText},
            {platform::FeedbackClient::kAppIdSetting, nullptr, "", anyText, kAnyText},
            {platform::FeedbackClient::kClientKeySetting, nullptr, "", anyText, kAnyText},
            {HFUserHelpViewController::kPhoneSetting, nullptr, "", anyText, kAnyText},
            {HFUserHelpViewController::kAccountSetting, nullptr, "", anyText, kAnyText},
            {platform::kTextMessagesSetting, nullptr, "the phone's text messages", aSwitch,
             "give 1 (on) or 0 (off)"},
            {platform::kPhotoCameraSetting, nullptr, "the phone's camera", aSwitch, "give 1 (on) or 0 (off)"},
            {platform::kPhotoLibrarySetting, nullptr, "the phone's photo library", aSwitch,
             "give 1 (on) or 0 (off)"},
            {"bleDebugLog", nullptr, "the Bluetooth debug log", aSwitch, "give 1 (on) or 0 (off)"},
            {"locale", nullptr, "", anyText, kAnyText},
            {"systemVersion", nullptr, "", anyText, kAnyText},
            {"bundleIdentifier", nullptr, "", anyText, kAnyText},
            {"productionBundleIdentifier", nullptr, "", anyText, kAnyText},
            {"bundleVersion", nullptr, "", anyText, kAnyText},
            {"bundleShortVersion", nullptr, "", anyText, kAnyText},
            {"bundleName", nullptr, "", anyText, kAnyText},
        };
        // The screen sizes are known both with and without the "device." prefix, and each name is
        // checked on its own.
        for (const char* size : {"screenWidth", "screenHeight", "screenScale", "device.screenWidth",
                                 "device.screenHeight", "device.screenScale"})
            rows.push_back({size, nullptr, "a size of the screen", aSize, "give a positive number"});
        for (const char* text : {"device.name", "device.model", "device.localizedModel", "device.systemName",
                                 "device.systemVersion", "device.machine", "device.identifierForVendor",
                                 "device.carrier", "device.radioAccessTechnology"})
            rows.push_back({text, nullptr, "", anyText, kAnyText});
        return rows;
    }();
    return table;
}

// Any key under it is one of the bundle's facts (Bundle::infoValue).
constexpr std::string_view kBundleFamily = "bundle.";

// The prefix alone is not a key, so "bundle." is refused while "bundle.x" passes. Names such as
// bundleName have no dot and are found in the table instead.
bool known(const std::string& key) {
    if (key.size() > kBundleFamily.size() && key.compare(0, kBundleFamily.size(), kBundleFamily) == 0)
        return true;
    return std::any_of(rules().begin(), rules().end(), [&](const Rule& rule) { return rule.key == key; });
}

std::string lowered(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the cast for bytes beyond
    // ASCII.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Where a "#" after a blank starts a comment in a value (trimmed), or npos: a value may hold "#" only
// inside a word ("门锁#2").
std::size_t commentIn(const std::string& value) {
    // In "red#2 # spare" the "#" at 3 follows a letter and is passed over, and the one at 6
    // follows a blank and is returned. At 0 the whole value is a comment.
    for (auto at = value.find('#'); at != std::string::npos; at = value.find('#', at + 1))
        if (at == 0 || value[at - 1] == ' ' || value[at - 1] == '\t') return at;
    return std::string::npos;
}

// Called only for a key that known() refused, so a match here differs in case alone: "HOME" is
// answered with home. Otherwise all the keys are listed.
std::string unknownKeyRemedy(const std::string& key) {
    for (const auto& rule : rules()) {
        if (lowered(rule.key) == lowered(key))
            return "did you mean " + rule.key + "? Keys are case-sensitive";
    }
    std::string all;
    for (const auto& name : knownKeys()) all += (all.empty() ? "" : ", ") + name;
    return "the settings are " + all + ", and bundle.KEY";
}

}  // namespace

std::string helpText() {
    std::string text =
        "\nSettings (--settings FILE: key = value lines and # comments on lines of their own; keys are\n"
        "case-sensitive, values have no quotes; each is checked at start):\n";
    std::string others;
    for (const auto& rule : rules()) {
        if (rule.help)
            text += "  " + rule.key + "\n            " + rule.help + "\n";
        else
            others += (others.empty() ? "" : ", ") + rule.key;
    }
    // Added by hand, since the family has no row in the table.
    others += ", bundle.KEY";
    // The rest wrapped as the lines above.
    std::string line = "  and";
    // Words are split at blanks, so each comma stays with its key. For the last word find gives
    // npos, which min turns into the length, and at then passes the end.
    for (std::size_t at = 0; at < others.size();) {
        const auto end = std::min(others.find(' ', at), others.size());
        const auto word = others.substr(at, end - at);
        // The 1 is the blank before the word: a line of 90 characters still takes a word of 9,
        // making 100, but one of 10 goes to the next line.
        if (line.size() + 1 + word.size() > 100) {
            text += line + "\n";
            line = "   ";
        }
        line += " " + word;
        at = end + 1;
    }
    return text + line + "\n";
}

std::vector<std::string> knownKeys() {
    std::vector<std::string> keys;
    for (const auto& rule : rules()) keys.push_back(rule.key);
    return keys;
}

Refusal loadFile(const fs::path& file, platform::Settings& settings) {
    std::error_code error;
    if (fs::is_directory(file, error))
        return {"the settings file " + file.string() + " is a folder", "give a file"};
    std::ifstream in(file);
    if (!in)
        return {"cannot read the settings file " + file.string() + ": " + problemOfErrno(),
                "give a readable file"};
    // Entries wait here until the whole file has been accepted, so a refusal on a late line leaves
    // the settings untouched.
    std::vector<std::pair<std::string, std::string>> entries;
    std::map<std::string, int> lines;  // the line each key is on
    std::string line;
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // Left in place, the mark would become part of the first key and make it unknown.
        if (number == 1) line = std::string(platform::text::withoutByteOrderMark(line));
        line = std::string(platform::text::trim(line));
        if (line.empty() || line[0] == '#') continue;
        const auto where = "the settings file " + file.string() + ", line " + std::to_string(number);
        // The first "=" divides the line, so a value may hold more of them: "bundle.x = a=b" gives
        // "a=b". A line that starts with "=" has an empty key and is refused as unknown.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return {where + " is no setting: \"" + line + "\"", "write each setting as key = value"};
        const auto key = std::string(platform::text::trim(std::string_view(line).substr(0, equals)));
        auto value = std::string(platform::text::trim(std::string_view(line).substr(equals + 1)));
        if (!known(key)) return {where + ": unknown setting \"" + key + "\"", unknownKeyRemedy(key)};
        // Refused rather than cut off, with the corrected line as the remedy: "screenWidth = 375 #
        // wide" is answered with "screenWidth = 375". This comes before the test for quotes, which
        // looks at the last character and would miss them behind a comment.
        if (const auto comment = commentIn(value); comment != std::string::npos) {
            const auto kept = std::string(platform::text::trim(std::string_view(value).substr(0, comment)));
            return {where + ": the value of " + key + " ends in a comment (" + value.substr(comment) + ")",
                    "comments go on a line of their own: " + key + " = " + kept};
        }
        // Only a matching pair around the whole value is refused; a quote at one end or inside is
        // kept as part of the value. The size test keeps a lone quote from counting as its own
        // pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            return {where + ": the value of " + key + " is in quotes",
                    "write it without them: " + key + " = " + value.substr(1, value.size() - 2)};
        if (const auto first = lines.find(key); first != lines.end())
            return {where + ": " + key + " is given again (first on line " + std::to_string(first->second) + ")",
                    "keep one " + key + " line"};
        lines.emplace(key, number);
        // With the file /etc/lockapp/app.conf, "home = ../data" becomes /etc/data wherever the
        // program is started. The file's path is made absolute first because a bare file name has
        // no parent folder. An empty value stays empty, since joining it would name the folder
        // itself, and an empty caFile has a meaning of its own.
        if ((key == platform::kCAFileSetting || key == kHomeSetting) && !value.empty() &&
            fs::path(value).is_relative())
            value = (fs::absolute(file, error).parent_path() / value).lexically_normal().string();
        entries.emplace_back(key, std::move(value));
    }
    // getline ends the loop at a read error just as at the end of the file; without this test a
    // file cut short would be taken as whole.
    if (in.bad()) return {"cannot read the settings file " + file.string(), "give a readable file"};
    for (auto& [key, value] : entries) settings.set(key, std::move(value));
    return {};
}

Refusal check(const platform::Settings& settings) {
    for (const auto& rule : rules()) {
        // A setting that was not given is skipped, so defaults are not checked here.
        if (!settings.has(rule.key)) continue;
        const auto value = settings.get(rule.key);
        const auto problem = rule.check(value);
        if (problem.empty()) continue;
        // The value may come from the file or from an option, which cannot be told here, so both
        // names are given: "setting home, option --home".
        const auto named =
            std::string("setting ") + rule.key + (rule.option ? std::string(", option ") + rule.option : "");
        return {"cannot use " + std::string(rule.what) + " " + value + " (" + named + "): " + problem,
                rule.remedy};
    }
    return {};
}

}  // namespace program_settings
