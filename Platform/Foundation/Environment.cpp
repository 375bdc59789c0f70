/*
 * Works out the home folder and its subfolders, keeps the program's settings, and answers for the
 * bundle: its identifiers, resources and localized texts. The home and the settings sit in
 * Registry objects marked to outlive the application. The bundle's answers are looked up in the
 * settings on each call, so a changed setting shows at once. A localized text is found by locating
 * the resources folder, reading the strings file there and parsing it. The getters for subfolders
 * also create them, so calling one can touch the disk.
 */
#include "Platform/Foundation/Environment.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Platform/Foundation/Preferences.h"
#include "Platform/Foundation/Registry.h"

namespace platform {

namespace {
struct HomeHolder {
    static constexpr bool kOutlivesApplication = true;
    fs::path home;
};
}  // namespace

fs::path Paths::home() {
    auto holder = Registry::shared<HomeHolder>();
    // An empty path means not chosen yet. The default is worked out on the first read and then
    // kept, so a later change of HOME has no effect; an unset or empty HOME gives /tmp/.lockapp.
    if (holder->home.empty()) {
        const char* h = std::getenv("HOME");
        holder->home = fs::path(h && *h ? h : "/tmp") / ".lockapp";
    }
    return holder->home;
}

void Paths::setHome(const fs::path& home) {
    Registry::shared<HomeHolder>()->home = home;
    noteStoreChange();  // the stores of another home hold other values
}

// An error is dropped and the path returned all the same, so a folder that could not be made shows
// up when the caller uses it.
fs::path Paths::ensureDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path Paths::documents() {
    return ensureDir(home() / "Documents");
}
fs::path Paths::caches() {
    return ensureDir(home() / "Library" / "Caches");
}
fs::path Paths::library() {
    return ensureDir(home() / "Library");
}
fs::path Paths::preferences() {
    return ensureDir(home() / "Library" / "Preferences");
}

fs::path Paths::privateDir() {
    auto dir = ensureDir(home() / "Library" / "Keychain");
    std::error_code ec;
    // Set on each call and replacing the old bits, so a folder that already existed with a wider
    // mode is narrowed too.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

Settings& Settings::shared() {
    return *Registry::shared<Settings>();
}

// The fallback stands in for a missing key only; a key set to an empty text gives that empty text.
std::string Settings::get(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

std::string Bundle::productionIdentifier() {
    return Settings::shared().get("productionBundleIdentifier", kProductionIdentifier);
}

std::string Bundle::identifier() {
    // Falls from this setting to the production one, then to the built-in constant. With only the
    // production identifier set, both agree and isProductionBuild() stays true.
    return Settings::shared().get("bundleIdentifier", productionIdentifier());
}

std::string Bundle::infoValue(const std::string& key) {
    auto& s = Settings::shared();
    if (key == "CFBundleIdentifier") return identifier();
    if (key == "CFBundleVersion") return s.get("bundleVersion", "1");
    if (key == "CFBundleShortVersionString") return s.get("bundleShortVersion", "1.0.0");
    if (key == "CFBundleName") return s.get("bundleName", "lockapp");
    // Other keys read a setting under a prefix: "CFBundleExecutable" looks for
    // "bundle.CFBundleExecutable" and is empty when that is not set.
    return s.get("bundle." + key);
}

fs::path Bundle::resourcesDir() {
    auto& s = Settings::shared();
    if (s.has("resourcesDir")) return s.get("resourcesDir");
    if (const char* env = std::getenv("LOCKAPP_RESOURCES"); env && *env) return env;
    // Beside the program (an installed layout), else the source tree the program was built from.
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The nearest folder wins: for /opt/app/bin/lockapp it tries /opt/app/bin, /opt/app and
        // /opt, and stops before the root.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (fs::exists(dir / "Resources", ec)) return dir / "Resources";
        }
    }
#ifdef LOCKAPP_SOURCE_DIR
    return fs::path(LOCKAPP_SOURCE_DIR) / "Resources";
#else
    return fs::current_path() / "Resources";
#endif
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type) {
    auto p = resourcesDir() / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
    return std::nullopt;
}

namespace {

// The strings table's reader: a position in the text and the steps of its grammar.
class StringsTableReader {
  public:
    explicit StringsTableReader(const std::string& text) : text_(text) {}

    // Skips blanks and comments; false at an unterminated comment.
    bool skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                const auto end = text_.find('\n', pos_);
                pos_ = end == std::string::npos ? text_.size() : end + 1;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                const auto end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos) return false;
                pos_ = end + 2;
            } else {
                return true;
            }
        }
        // The end of the text counts as success; callers tell it apart with atEnd().
        return true;
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    // Steps over blanks and comments first, and on a mismatch stays at the character that did not
    // fit.
    bool take(char c) {
        if (!skipSpace() || atEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    std::optional<std::string> quoted() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        return std::nullopt;
    }

  private:
    // Held by reference, so the text has to outlive the reader.
    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::map<std::string, std::string> Bundle::parseStringsTable(const std::string& text) {
    std::map<std::string, std::string> table;
    StringsTableReader reader(text);
    while (reader.skipSpace() && !reader.atEnd()) {
        auto key = reader.quoted();
        if (!key || !reader.take('=')) break;
        auto value = reader.quoted();
        // A pair is stored only once its semicolon is seen. From "a" = "1"; "b" "2"; "c" = "3";
        // the table gets a alone, as the missing equals sign ends the parsing.
        if (!value || !reader.take(';')) break;
        table[*key] = *value;
    }
    return table;
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& table) {
    if (auto file = pathForResource(table.empty() ? "Localizable" : table, "strings")) {
        std::ifstream in(*file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto strings = parseStringsTable(text);
        // A key present with an empty text returns that empty text; the fallbacks below are for a
        // missing key or table.
        if (auto it = strings.find(key); it != strings.end()) return it->second;
    }
    return value.empty() ? key : value;
}

}  // namespace platform
