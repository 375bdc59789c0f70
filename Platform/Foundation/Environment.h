#pragma once
// Where the application keeps its files, what its bundle says of itself, and the program's
// settings (values a command line or a settings file may change; each has the program's default).

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

namespace fs = std::filesystem;

// The application's home: Documents/, Library/Caches/, Library/Preferences/ and a private
// Library/Keychain/ below it. Defaults to ~/.lockapp; every test gets a fresh temporary one.
class Paths {
  public:
    static fs::path home();
    static void setHome(const fs::path& home);
    static fs::path documents();
    static fs::path caches();
    static fs::path library();
    static fs::path preferences();
    // Made with mode 0700 on first use.
    static fs::path privateDir();
    // Creates the folder (and its parents) when missing; returns it.
    static fs::path ensureDir(const fs::path& dir);
};

// Program settings. Unknown keys read as their default; lockapp reads and checks a settings file
// before setting them (App/ProgramSettings.h).
class Settings {
  public:
    // The program's settings, not the application's: they outlive it (Registry.h).
    static constexpr bool kOutlivesApplication = true;
    static Settings& shared();
    std::string get(const std::string& key, const std::string& fallback = {}) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
    void remove(const std::string& key) { values_.erase(key); }

  private:
    std::map<std::string, std::string> values_;
};

// The application bundle's facts. Identifier and production identifier are settings
// ("bundleIdentifier", "productionBundleIdentifier").
class Bundle {
  public:
    static constexpr const char* kProductionIdentifier = "cn.quorvex.locker";
    static std::string identifier();
    static std::string productionIdentifier();
    static bool isProductionBuild() { return identifier() == productionIdentifier(); }
    // "CFBundleVersion", "CFBundleShortVersionString", "CFBundleIdentifier", "CFBundleName".
    static std::string infoValue(const std::string& key);
    // The shipped Resources/ folder (setting "resourcesDir", else found beside the program or source).
    static fs::path resourcesDir();
    // A resource by name and type ("address", "sqlite"), when it exists.
    static std::optional<fs::path> pathForResource(const std::string& name, const std::string& type);
    // The text of a key in the strings table `table`.strings of the resources ("Localizable" when
    // empty): lines of `"key" = "value";` with C comments and the escapes \" \\ \n \t. A missing
    // key (or table) gives `value` when it is not empty, else the key itself.
    static std::string localizedStringForKey(const std::string& key, const std::string& value = {},
                                             const std::string& table = {});
    // The pairs of a strings table's text (a repeated key: the later value); parsing stops at the
    // first malformed entry.
    static std::map<std::string, std::string> parseStringsTable(const std::string& text);
};

}  // namespace platform
