#pragma once
// Helpers shared by the store's tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/RunLoop.h"

namespace store_test {

// Puts the main loop's virtual clock at a moment (seconds since 1970, fraction allowed).
inline void setNow(double seconds) {
    platform::RunLoop::main().setClock(std::make_shared<platform::VirtualClock>(platform::toMicros(seconds)));
}

// The files under the home that hold the text, by their paths from it; the secure store's folder only
// with `secureStoreToo`.
inline std::vector<std::string> filesHolding(const std::string& text, bool secureStoreToo = false) {
    namespace fs = std::filesystem;
    const auto home = platform::Paths::home();
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(home)) {
        if (!item.is_regular_file()) continue;
        if (!secureStoreToo && item.path().parent_path() == platform::Paths::privateDir()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos)
            files.push_back(fs::relative(item.path(), home).generic_string());
    }
    return files;
}

// A closed database file damaged as a phone's flash or a crash mid-write leaves it.
struct Damage {
    const char* name;
    std::uintmax_t keptBytes;  // the file's first bytes that stay
    std::string garbage;       // what follows them
    void applyTo(const std::filesystem::path& file) const {
        std::filesystem::resize_file(file, keptBytes);
        std::ofstream(file, std::ios::binary | std::ios::app) << garbage;
    }
};

inline void PrintTo(const Damage& d, std::ostream* out) {
    *out << d.name;
}

inline std::vector<Damage> damages() {
    const auto repeated = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    return {
        {"Garbage", 0, repeated("not a database at all\n", 400)},
        {"HeaderAlone", 100, ""},
        {"Truncated", 8192, ""},
        {"PagesOverwritten", 4096, repeated(std::string("\xff\x00\x13", 3), 3000)},
    };
}

// What the log is told while it lives.
class LogLines {
  public:
    LogLines() : sink_(std::make_shared<spdlog::sinks::ostream_sink_st>(lines_)) {
        spdlog::default_logger()->sinks().push_back(sink_);
    }
    ~LogLines() { std::erase(spdlog::default_logger()->sinks(), sink_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    std::string text() const { return lines_.str(); }

  private:
    std::ostringstream lines_;
    std::shared_ptr<spdlog::sinks::ostream_sink_st> sink_;
};

}  // namespace store_test
