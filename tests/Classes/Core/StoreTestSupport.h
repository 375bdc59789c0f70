#pragma once
// Helpers shared by the store's tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace store_test
