#pragma once
// The user-preferences store: typed values (text, integer, double, bool, dictionary, list and the
// null object) kept as JSON and flushed to a file in the user's data directory on every write, or
// once for a batch of writes.
// A missing key is absent (std::nullopt); the null object is a JSON null.
//
// A write or removal takes effect at once for the readers of the running application, and answers
// whether the file now holds it: false when the disk refused (Disk.h). The next write tries the whole
// file again. A removal needs no new room: when the values cannot be written, the key is taken out of
// what the file holds, so it reaches the file on a full disk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Environment.h"

namespace platform {

// A store's file and what it holds.
class StoreFile {
  public:
    explicit StoreFile(fs::path path);
    const fs::path& path() const { return path_; }
    const nlohmann::json& held() const { return held_; }
    // Writes the values whole; false when the disk refused (the file holds what it held).
    bool write(const nlohmann::json& values);
    // Writes the values, or else what the file holds without the key; true when the file holds the key
    // no longer.
    bool remove(const nlohmann::json& values, const std::string& key);

  private:
    bool tryWrite(const nlohmann::json& values);
    fs::path path_;
    nlohmann::json held_;
};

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

    bool setObject(const std::string& key, const nlohmann::json& value);
    bool removeObjectForKey(const std::string& key);
    bool removeAll();
    const nlohmann::json& dictionaryRepresentation() const { return values_; }
    const fs::path& file() const { return file_.path(); }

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
    // Reaches the file now, or with the batch; `removed`, a key taken out.
    bool written(const std::string* removed = nullptr);
    bool flush(const std::string* removed = nullptr);
    StoreFile file_;
    nlohmann::json values_;
    int batches_ = 0;
    bool unflushed_ = false;
};

// Stands in for the keychain: a file of mode 0600 in a private 0700 directory. Values are secrets:
// never logged, never printed. Writes and removals answer as the preferences' do.
class SecureStore {
  public:
    static SecureStore& shared();
    explicit SecureStore(fs::path file);

    std::optional<std::string> get(const std::string& key) const;
    bool set(const std::string& key, const std::string& value);
    bool remove(const std::string& key);
    bool contains(const std::string& key) const { return values_.contains(key); }
    // The keys held (never the values).
    std::vector<std::string> keys() const;

  private:
    StoreFile file_;
    nlohmann::json values_;
};

// Moves on every write or removal in the preferences or the secure store, on every store made (a new
// home, a registry reset) and on every change of home: a reader may keep what it read from the
// stores while the count stands still.
std::uint64_t storeChangeCount();
void noteStoreChange();

}  // namespace platform
