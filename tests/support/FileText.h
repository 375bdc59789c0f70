#pragma once
// A file's bytes whole, as a string (empty when it cannot be read).

#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>

namespace testing_support {

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // libstdc++ throws from a read that fails after the open succeeded, as /proc/PID/stat does once
    // that process has ended.
    try {
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

}  // namespace testing_support
