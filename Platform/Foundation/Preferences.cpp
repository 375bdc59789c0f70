#include "Platform/Foundation/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/Text.h"

namespace platform {

namespace {
nlohmann::json readJsonObject(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = nlohmann::json::parse(ss.str(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

std::atomic<std::uint64_t> storeChanges{0};

struct StandardPreferences {
    std::unique_ptr<Preferences> prefs;
    fs::path home;
};
struct SharedSecureStore {
    std::unique_ptr<SecureStore> store;
    fs::path home;
};
}  // namespace

std::uint64_t storeChangeCount() {
    return storeChanges.load(std::memory_order_relaxed);
}

void noteStoreChange() {
    storeChanges.fetch_add(1, std::memory_order_relaxed);
}

bool writeFileAtomically(const fs::path& file, const std::string& text, fs::perms mode) {
    auto tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    ::fchmod(fd, static_cast<mode_t>(mode));
    size_t done = 0;
    while (done < text.size()) {
        auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

Preferences& Preferences::standard() {
    auto holder = Registry::shared<StandardPreferences>();
    if (!holder->prefs || holder->home != Paths::home()) {
        holder->home = Paths::home();
        holder->prefs = std::make_unique<Preferences>(Paths::preferences() / "preferences.json");
    }
    return *holder->prefs;
}

Preferences::Preferences(fs::path file) : file_(std::move(file)), values_(readJsonObject(file_)) {
    noteStoreChange();
}

std::optional<nlohmann::json> Preferences::objectForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

std::optional<std::string> Preferences::stringForKey(const std::string& key) const {
    // Texts, and numbers as their text, as the phone's store gave them.
    auto it = values_.find(key);
    if (it == values_.end() || !(it->is_string() || it->is_number() || it->is_boolean())) return std::nullopt;
    return json::description(*it);
}

long long Preferences::integerForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        if (!(v > -9.2e18 && v < 9.2e18)) return 0;  // out of range (or NaN): no number to give
        return static_cast<long long>(v);
    }
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) return text::longLongValue(it->get_ref<const std::string&>());
    return 0;
}

double Preferences::doubleForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_string()) return text::doubleValue(it->get_ref<const std::string&>());
    return 0;
}

bool Preferences::boolForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    if (it->is_string()) return text::boolValue(it->get_ref<const std::string&>());
    return integerForKey(key) != 0;
}

void Preferences::setObject(const std::string& key, const nlohmann::json& value) {
    values_[key] = value;
    written();
}

void Preferences::removeObjectForKey(const std::string& key) {
    if (!values_.erase(key)) return;
    written();
}

void Preferences::removeAll() {
    values_ = nlohmann::json::object();
    written();
}

void Preferences::written() {
    noteStoreChange();
    if (batches_ > 0) {
        unflushed_ = true;
        return;
    }
    flush();
}

Preferences::Batch::Batch(Preferences& prefs) : prefs_(prefs) { ++prefs_.batches_; }

Preferences::Batch::~Batch() {
    if (--prefs_.batches_ > 0 || !prefs_.unflushed_) return;
    prefs_.unflushed_ = false;
    prefs_.flush();
}

void Preferences::flush() const {
    Paths::ensureDir(file_.parent_path());
    writeFileAtomically(file_, values_.dump(), fs::perms::owner_read | fs::perms::owner_write);
}

SecureStore& SecureStore::shared() {
    auto holder = Registry::shared<SharedSecureStore>();
    if (!holder->store || holder->home != Paths::home()) {
        holder->home = Paths::home();
        holder->store = std::make_unique<SecureStore>(Paths::privateDir() / "keychain.json");
    }
    return *holder->store;
}

SecureStore::SecureStore(fs::path file) : file_(std::move(file)), values_(readJsonObject(file_)) {
    noteStoreChange();
}

std::optional<std::string> SecureStore::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::vector<std::string> SecureStore::keys() const {
    std::vector<std::string> out;
    for (const auto& item : values_.items()) out.push_back(item.key());
    return out;
}

void SecureStore::set(const std::string& key, const std::string& value) {
    values_[key] = value;
    noteStoreChange();
    flush();
}

void SecureStore::remove(const std::string& key) {
    if (!values_.erase(key)) return;
    noteStoreChange();
    flush();
}

void SecureStore::flush() const {
    writeFileAtomically(file_, values_.dump(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace platform
