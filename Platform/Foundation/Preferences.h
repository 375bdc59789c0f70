#pragma once
// The user-preferences store: typed values (text, integer, double, bool, dictionary, list and the
// null object) kept as JSON and flushed to a file in the user's data directory on every write, or
// once for a batch of writes.
// A missing key is absent (std::nullopt); the null object is a JSON null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Environment.h"

namespace platform {

class Preferences {
  public:
    // The standard store of the current home.
    static Preferences& standard();

    explicit Preferences(fs::path file);

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    // Texts, and numbers or booleans as their text; absent for anything else.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers, booleans and texts read as numbers (leading digits); 0 otherwise.
    long long integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // A text is true when it starts (after blanks, a sign and zeros) with Y, y, T, t or 1 to 9.
    bool boolForKey(const std::string& key) const;

    void setObject(const std::string& key, const nlohmann::json& value);
    void removeObjectForKey(const std::string& key);
    void removeAll();
    const nlohmann::json& dictionaryRepresentation() const { return values_; }
    const fs::path& file() const { return file_; }

    // While one lives, writes reach the file once, when the outermost ends: a lock's dozen details
    // written together cost one file, not a dozen.
    class Batch {
      public:
        explicit Batch(Preferences& prefs);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Preferences& prefs_;
    };

  private:
    void written();
    void flush() const;
    fs::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    int batches_ = 0;
    bool unflushed_ = false;
};

// Stands in for the keychain: a file of mode 0600 in a private 0700 directory. Values are secrets:
// never logged, never printed.
class SecureStore {
  public:
    static SecureStore& shared();
    explicit SecureStore(fs::path file);

    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    void remove(const std::string& key);
    bool contains(const std::string& key) const { return values_.contains(key); }
    // The keys held (never the values).
    std::vector<std::string> keys() const;

  private:
    void flush() const;
    fs::path file_;
    nlohmann::json values_ = nlohmann::json::object();
};

// Moves on every write or removal in the preferences or the secure store, on every store made (a new
// home, a registry reset) and on every change of home: a reader may keep what it read from the
// stores while the count stands still.
std::uint64_t storeChangeCount();
void noteStoreChange();

// Writes the text to the file through a temporary file and a rename, with the given mode.
bool writeFileAtomically(const fs::path& file, const std::string& text, fs::perms mode);

}  // namespace platform
