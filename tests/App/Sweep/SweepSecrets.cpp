#include "tests/App/Sweep/SweepSecrets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Peers/LockSim/SimulatedLock.h"
#include "Utils/Base64.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

namespace fs = std::filesystem;

// The secure store's folder under the home: the one place a secret may rest.
const fs::path kSecureStore = fs::path("Library") / "Keychain";

std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string bytesText(const platform::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string hexOf(const std::string& bytes, bool upper) {
    static const char* const kDigits[] = {"0123456789abcdef", "0123456789ABCDEF"};
    std::string out;
    for (const unsigned char b : bytes) {
        out += kDigits[upper][b >> 4];
        out += kDigits[upper][b & 15];
    }
    return out;
}

// The bytes as a form's or an address's query writes them: every byte but a letter, a digit and
// "-._~" as "%XX".
std::string queryWritten(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The text as a JSON string holds it, without its quotes (a quote and a backslash escaped).
std::string jsonWritten(const std::string& text) {
    const auto quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::size_t startOf(const char* at) {
    return (std::size_t(static_cast<unsigned char>(at[0])) << 8) | static_cast<unsigned char>(at[1]);
}

// What stands before a secret found, so that a leak met once says where it was written: the bytes
// up to `kBefore` back (no further than a line's start), controls shown as ".".
std::string before(const std::string& text, std::size_t at) {
    constexpr std::size_t kBefore = 48;
    auto from = at > kBefore ? at - kBefore : 0;
    if (const auto line = text.rfind('\n', at); line != std::string::npos && line >= from) from = line + 1;
    // Not from inside a character of several bytes.
    while (from < at && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    auto shown = text.substr(from, at - from);
    for (auto& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
    return shown;
}

}  // namespace

std::vector<Secret> typedSecrets(const Lines& lines) {
    std::vector<Secret> secrets;
    for (const auto& line : lines)
        if (const auto typed = typedIn(line); typed && lowered(typed->field).find("password") != std::string::npos)
            secrets.push_back({"what was typed into " + typed->field, typed->text});
    return secrets;
}

std::vector<Secret> worldSecrets(const Truth& truth,
                                 const std::vector<std::shared_ptr<locksim::SimulatedLock>>& devices) {
    std::vector<Secret> secrets;
    const struct {
        const char* what;
        const char* sql;
        bool base64;
    } kOnService[] = {
        {"a session token", "SELECT token FROM sessions", false},
        {"a keypad password", "SELECT pwd_text FROM keypad_passwords", false},
        {"a lock password", "SELECT pwd_text FROM passwords WHERE pwd_text IS NOT NULL", false},
        {"a lock's key", "SELECT lock_key FROM lock_keys", true},
        {"a command the service issued", "SELECT command_val FROM issued_commands", true},
    };
    for (const auto& kind : kOnService)
        for (const auto& row : serviceRowsOf(truth, kind.sql, "")) {
            if (!kind.base64) {
                secrets.push_back({kind.what, row});
            } else if (const auto bytes = base64Decode(row)) {
                secrets.push_back({kind.what, bytesText(*bytes)});
            }
        }
    for (const auto& device : devices) {
        const auto& state = device->engine().state();
        const auto on = " of " + device->ipString();
        secrets.push_back({"the key" + on, std::string(state.key.begin(), state.key.end())});
        for (const auto& [slot, password] : state.passwords) secrets.push_back({"a password" + on, password.digits});
        for (const auto& network : state.visibleNetworks)
            secrets.push_back({"the Wi-Fi password of " + network.ssid + " seen" + on, network.password});
        secrets.push_back({"the Wi-Fi password" + on, state.wifiPassword});
    }
    return secrets;
}

SecretSearch::SecretSearch(const std::vector<Secret>& secrets) {
    std::set<std::string> seen;
    const auto add = [&](const std::string& text, const std::string& name) {
        if (!seen.insert(text).second) return;
        starts_[startOf(text.data()) / 64] |= std::uint64_t(1) << (startOf(text.data()) % 64);
        needles_.push_back({startOf(text.data()), text, name, allDigits(text)});
    };
    for (const auto& secret : secrets) {
        // A key not yet drawn (a gateway's, a factory lock's: all zeros) protects nothing.
        if (secret.bytes.size() < kShortest ||
            secret.bytes.find_first_not_of(secret.bytes.front()) == std::string::npos)
            continue;
        add(secret.bytes, secret.what + ", in clear");
        add(hexOf(secret.bytes, false), secret.what + ", as hexadecimal");
        add(hexOf(secret.bytes, true), secret.what + ", as hexadecimal");
        const auto base64 = base64Encode(platform::Bytes(secret.bytes.begin(), secret.bytes.end()));
        add(base64, secret.what + ", as base64");
        add(queryWritten(base64), secret.what + ", as base64 in a query");
        add(queryWritten(secret.bytes), secret.what + ", in a query");
        add(jsonWritten(secret.bytes), secret.what + ", in JSON");
    }
    std::stable_sort(needles_.begin(), needles_.end(),
                     [](const Needle& a, const Needle& b) { return a.start < b.start; });
}

std::vector<Leak> SecretSearch::leaksIn(const std::string& text, const std::string& where) const {
    std::map<std::string, std::string> found;
    // Digits beside a letter or a digit are part of a longer word (a number, an identifier or a base64
    // text drawn at random, which holds any short run of digits now and then), and beside a decimal
    // point that has a digit beyond it, of a number with a fraction (a time in seconds to the
    // microsecond).
    const auto isDigit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    const auto wordAt = [&](std::size_t i) {
        return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]));
    };
    const auto inAWord = [&](std::size_t from, std::size_t size) {
        const auto end = from + size;
        return (from > 0 && (wordAt(from - 1) || (text[from - 1] == '.' && from > 1 && isDigit(from - 2)))) ||
               wordAt(end) || (end < text.size() && text[end] == '.' && isDigit(end + 1));
    };
    const auto byStart = [](const Needle& needle, std::size_t start) { return needle.start < start; };
    // Plain pointers: the tests are compiled unoptimised, and this loop meets every byte of every file.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const starts = starts_.data();
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const std::size_t start = (std::size_t(bytes[i]) << 8) | bytes[i + 1];
        if (!((starts[start >> 6] >> (start & 63)) & 1)) continue;
        for (auto it = std::lower_bound(needles_.begin(), needles_.end(), start, byStart);
             it != needles_.end() && it->start == start; ++it) {
            const auto& needle = *it;
            if (text.compare(i, needle.text.size(), needle.text) != 0) continue;
            if (needle.digits && inAWord(i, needle.text.size())) continue;
            found.emplace(needle.name + ", in " + where, before(text, i));
        }
    }
    std::vector<Leak> leaks;
    for (auto& [what, context] : found) leaks.push_back({what, std::move(context)});
    return leaks;
}

std::vector<Leak> SecretSearch::leaksUnder(const fs::path& home, bool logWritten) const {
    if (logWritten && DDLoggerHelper::isWriting()) DDLoggerHelper::shareHelper()->fileLogger()->waitForWrites();
    std::vector<Leak> leaks;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        const auto path = it->path().lexically_relative(home);
        if (path == kSecureStore) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        // Read whole at once: the database's write-ahead log alone is most of a megabyte.
        std::error_code sized;
        const auto size = it->file_size(sized);
        if (sized) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string text(size, '\0');
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(std::size_t(in.gcount()));
        for (auto& leak : leaksIn(text, path.generic_string())) leaks.push_back(std::move(leak));
    }
    return leaks;
}

}  // namespace sweep
