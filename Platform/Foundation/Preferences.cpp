/*
 * Keeps two JSON key-value stores, each a map in memory over a file that is rewritten whole.
 * Readers look at the map; a change alters the map first, moves a process-wide counter and then
 * goes to the file through StoreFile, which remembers what the file last held. After a refused
 * write the map is therefore ahead of the file until a later write succeeds. Preferences can put
 * the file write off while a batch is open; SecureStore writes at once.
 */
#include "Platform/Foundation/Preferences.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/Text.h"

namespace platform {

namespace {
// A file that is missing or malformed, or whose top level is not an object, reads as an empty
// object; the parser is told not to throw.
nlohmann::json readJsonObject(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = nlohmann::json::parse(ss.str(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

std::atomic<std::uint64_t> storeChanges{0};

// The home is kept beside the store so that standard() can tell when the store belongs to another
// one.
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
    // Relaxed order is enough for a bare count, but it orders no other data between threads.
    return storeChanges.load(std::memory_order_relaxed);
}

void noteStoreChange() {
    storeChanges.fetch_add(1, std::memory_order_relaxed);
}

// path_ must stay declared before held_, which is read from it here.
StoreFile::StoreFile(fs::path path) : path_(std::move(path)), held_(readJsonObject(path_)) {}

bool StoreFile::tryWrite(const nlohmann::json& values) {
    // Readable by the owner alone, as the secure store is written here too. held_ moves only after
    // a success, so a refusal leaves it describing the old file.
    if (!writeFileAtomically(path_, values.dump(), fs::perms::owner_read | fs::perms::owner_write))
        return false;
    held_ = values;
    return true;
}

bool StoreFile::write(const nlohmann::json& values) {
    if (tryWrite(values)) return true;
    // The file's name only: the values may be secrets.
    spdlog::warn("{} not written: {}", path_.filename().string(), std::strerror(errno));
    return false;
}

bool StoreFile::remove(const nlohmann::json& values, const std::string& key) {
    if (tryWrite(values) || !held_.contains(key)) return true;
    // What a refused write added stays out; the rest is no longer than the file.
    auto without = held_;
    // Say the file holds a and b, and memory has dropped a and added c. When {b, c} is refused,
    // {a, b} without a is written: {b}. c stays in memory for the next write.
    without.erase(key);
    return write(without);
}

Preferences& Preferences::standard() {
    auto holder = Registry::shared<StandardPreferences>();
    // A change of home destroys the old store, so a reference obtained before it must not be used
    // afterwards.
    if (!holder->prefs || holder->home != Paths::home()) {
        holder->home = Paths::home();
        holder->prefs = std::make_unique<Preferences>(Paths::preferences() / "preferences.json");
    }
    return *holder->prefs;
}

Preferences::Preferences(fs::path file) : file_(std::move(file)), values_(file_.held()) {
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
        // The cast is undefined outside the range of long long, which ends near 9.223e18. Within
        // it the fraction is cut: 12.9 gives 12, -12.9 gives -12.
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
    // Numbers pass through the integer reading, so 0.5 becomes 0 and is false.
    return integerForKey(key) != 0;
}

bool Preferences::setObject(const std::string& key, const nlohmann::json& value) {
    values_[key] = value;
    return written();
}

bool Preferences::removeObjectForKey(const std::string& key) {
    // Gone already, unless the file still holds it.
    if (!values_.erase(key) && !file_.held().contains(key)) return true;
    return written(&key);
}

bool Preferences::removeAll() {
    values_ = nlohmann::json::object();
    return written();
}

bool Preferences::written(const std::string* removed) {
    noteStoreChange();
    // Within a batch the answer is true before anything has reached the file; the outermost batch
    // writes all the values when it ends.
    if (batches_ > 0) {
        unflushed_ = true;
        return true;
    }
    return flush(removed);
}

bool Preferences::flush(const std::string* removed) {
    Paths::ensureDir(file_.path().parent_path());
    return removed ? file_.remove(values_, *removed) : file_.write(values_);
}

Preferences::Batch::Batch(Preferences& prefs) : prefs_(prefs) { ++prefs_.batches_; }

Preferences::Batch::~Batch() {
    // Nested batches share one count, so only the last to end gets past this line, and a batch
    // without changes writes nothing.
    if (--prefs_.batches_ > 0 || !prefs_.unflushed_) return;
    prefs_.unflushed_ = false;
    prefs_.flush();
}

SecureStore& SecureStore::shared() {
    auto holder = Registry::shared<SharedSecureStore>();
    if (!holder->store || holder->home != Paths::home()) {
        holder->home = Paths::home();
        holder->store = std::make_unique<SecureStore>(Paths::privateDir() / "keychain.json");
    }
    return *holder->store;
}

SecureStore::SecureStore(fs::path file) : file_(std::move(file)), values_(file_.held()) {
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

bool SecureStore::set(const std::string& key, const std::string& value) {
    values_[key] = value;
    noteStoreChange();
    return file_.write(values_);
}

bool SecureStore::remove(const std::string& key) {
    // After a refused removal the key is gone from memory but still in the file, so removing it
    // again tries the file again.
    if (!values_.erase(key) && !file_.held().contains(key)) return true;
    noteStoreChange();
    return file_.remove(values_, key);
}

}  // namespace platform
