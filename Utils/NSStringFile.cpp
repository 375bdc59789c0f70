/*
 * Turns the platform's folder paths into strings and joins subfolder paths with "/", file system
 * errors going to a local code instead of the caller.
 */
#include "Utils/NSStringFile.h"

#include "Platform/Foundation/Environment.h"

std::string documentFolder() {
    return platform::Paths::documents().string();
}
std::string cachesFolder() {
    return platform::Paths::caches().string();
}

std::string createSubFolder(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    std::error_code ec;
    if (!platform::fs::is_directory(path, ec)) platform::fs::create_directories(path, ec);
    return path;
}
